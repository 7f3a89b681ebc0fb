/*
 * Builds each main-controller test. SetUp makes settings in a temporary directory and creates the
 * client engine by ID through the shared services. It then wires logs, an error report, a loopback
 * server, a status controller and the main controller to the fake windows and hand-fired timers.
 * The status controller is built first and reaches the main controller only through callbacks that
 * capture this. TearDown disconnects the engine and delivers its posted events before it destroys
 * anything, then resets the objects in reverse order.
 */
#include "MainFixture.h"

#include <QCoreApplication>
#include <QFile>

#include "core/Paths.h"
#include "support/program/SettingsInDir.h"

namespace kestrum::test {

namespace {

// Registered at load time so the shared services exist before any test runs; gtest owns the
// environment object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace

// A missing or unopenable file reads as an empty string, the same as an empty file.
QString ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void MainFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  settings = SettingsInDir(dir);
  auto object = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client"));
  ASSERT_TRUE(object);
  engine = object.As<IStanzer>();
  xmlLog = std::make_unique<TextLog>(dir.filePath(QStringLiteral("xml.log")));
  errorLog = std::make_unique<TextLog>(dir.filePath(QStringLiteral("error.log")));
  errors = std::make_unique<ErrorReport>(*errorLog, &Services(), errorView);
  server = std::make_unique<LoopbackServer>();
  StatusController::Program program;
  // The query callbacks check controller because status is built before it exists.
  program.accountName = [this] { return controller ? controller->AccountName() : QString(); };
  program.connect = [this] { controller->Connect(); };
  program.disconnect = [this] { controller->Disconnect(); };
  program.connecting = [this] { return controller && controller->IsConnecting(); };
  program.shown = [this] {
    if (controller) controller->ShowConnectionCommands();
  };
  program.tellUser = [this](const QString& text) {
    notices.AddNotice(text, NoticeColour::Red, QStringLiteral("Kestrum.Icon.Error"), {});
  };
  program.showContactStatus = [this](const QString& bareJid, const QString& text) {
    contactStatusShown << bareJid + QLatin1Char('|') + text;
  };
  status = std::make_unique<StatusController>(&Services(), engine, *settings, timers, idle, statusView, program);
  MainController::Options options;
  controller = std::make_unique<MainController>(
      &Services(), engine, *settings, timers, MainController::Windows{view, notices, login, wizard, questions, events},
      *errors, xmlLog.get(), options);
  // The controller keeps a pointer to status, so TearDown resets controller before status.
  controller->SetUserStatus(status.get());
  controller->AddObserver(status.get());
  controller->Start();
}

void MainFixture::TearDown() {
  if (engine) engine->ForceDisconnect();
  // Delivers what the forced disconnect posted while both controllers still exist.
  QCoreApplication::sendPostedEvents();
  controller.reset();
  status.reset();
  server.reset();
  engine = nullptr;
  // The services outlive the fixture, so a hook a test set on them is cleared here.
  Services().OnWriteEventToDB = nullptr;
}

void MainFixture::UseProfile(const QString& serverName, bool savePassword) {
  auto profile = std::make_shared<TProfile>();
  profile->name = QStringLiteral("user@") + serverName;
  profile->username = QStringLiteral("user");
  profile->server = serverName;
  profile->password = QStringLiteral("secret");
  profile->savePassword = savePassword;
  profile->loginMethod = TLoginMethod::Legacy;
  // The profile names its host and port, so no SRV look-up leaves the machine; the port is the
  // loopback server's.
  profile->host = serverName;
  profile->port = server->Port();
  settings->currentProfile = profile;
  settings->defaultResource = QStringLiteral("home");
}

// Returns the first active timer with exactly this interval, or null; tests then fire it by hand.
FakeTimer* MainFixture::ActiveTimer(std::chrono::milliseconds interval) const {
  for (FakeTimer* timer : timers.Timers())
    if (timer->IsActive() && timer->Interval() == interval) return timer;
  return nullptr;
}

bool MainFixture::ServerGot(const std::string& text) {
  // Searches everything received so far, so text the server got in an earlier step also counts.
  return Until([&] { return server->Received().find(text) != std::string::npos; });
}

bool MainFixture::EngineConnected() const { return controller->IsConnected(); }

void MainFixture::OpenStream() {
  UseProfile(QStringLiteral("localhost"), true);
  settings->profiles.push_back(settings->currentProfile);
  controller->Connect();
  ASSERT_TRUE(ServerGot("<stream:stream"));
  server->Send(LoopbackServer::Header("s1"));
  // The connection notice has run: the procedure's first query went out.
  ASSERT_TRUE(ServerGot("jabber:iq:auth"));
}

}  // namespace kestrum::test
