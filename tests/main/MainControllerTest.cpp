// The main controller's behaviour: connecting, failed logins, reconnecting, automatic connecting,
// the completed login, keep-alive, closing and quitting.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include "MainFixture.h"
#include "kapi/QtString.h"

namespace kestrum::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Builds the server's answer to a jabber:iq:auth field query with the given id. It offers
// username, password and resource. The tests answer the client's get requests 0 and 1 with it
// before the set with id 2 carries the password.
std::string FieldsAnswer(int id) {
  return "<iq type='result' id='" + std::to_string(id) +
         "'><query xmlns='jabber:iq:auth'><username/><password/><resource/></query></iq>";
}

class Controller : public MainFixture {};

// The server rejects the password with 401. Even with autoReconnect on, the controller must show
// one red notice while still connected, send unavailable presence before closing the stream, and
// arm no reconnect timer.
TEST_F(Controller, WrongPasswordShowsTheNoticeAndDisconnectsOnceIdleWithoutReconnecting) {
  settings->autoReconnect = true;
  // The notification ends with bringing up the notices: the connection must still be open then.
  bool badPasswordShown = false;
  bool connectedAtEndOfNotification = false;
  // These flags record whether the engine was still connected at the first pop-up after the
  // bad-password notice.
  notices.onNotice = [&](const Notice& n) {
    badPasswordShown = badPasswordShown || n.text == LocalizedText(QStringLiteral("SAuthFailBadPassword"));
  };
  notices.onPopUp = [&] {
    if (badPasswordShown && !connectedAtEndOfNotification) connectedAtEndOfNotification = EngineConnected();
  };
  OpenStream();
  ASSERT_TRUE(ServerGot(R"(<iq id="0" type="get"><query xmlns="jabber:iq:auth">)"));
  server->Send(FieldsAnswer(0));
  ASSERT_TRUE(ServerGot(R"(<iq id="1" type="get")"));
  server->Send(FieldsAnswer(1));
  ASSERT_TRUE(ServerGot("<password>secret</password>"));
  // The error answers id 2, the set that carried the password.
  server->Send("<iq type='error' id='2'><error code='401'>Unauthorized</error></iq>");

  ASSERT_TRUE(ServerGot("</stream:stream>"));
  // The connection was still open when the notice came: the close came later, from the loop.
  EXPECT_TRUE(connectedAtEndOfNotification);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SAuthFailBadPassword")), 1);
  EXPECT_EQ(notices.notices.back().colour, NoticeColour::Red);
  // The unavailable presence goes out before the stream is closed.
  const std::string received = server->Received();
  // A missing "unavailable" makes find return npos, which is not less than the close's position,
  // so this check also fails then.
  EXPECT_LT(received.find("unavailable"), received.find("</stream:stream>"));
  ASSERT_TRUE(Until([&] { return !EngineConnected(); }));
  // Posted events are delivered first, so a reconnect timer armed from the loop would already
  // exist here.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ActiveTimer(10000ms), nullptr);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SReconnectAttempt")), 0);
  EXPECT_EQ(controller->StatusCode(), MainController::kOffline);
}

struct ReconnectCase {
  const char* name;
  bool autoReconnect;
  int expectedAttempts;  // connects after the first one
};
void PrintTo(const ReconnectCase& c, std::ostream* out) { *out << c.name; }

class Reconnect : public MainFixture, public ::testing::WithParamInterface<ReconnectCase> {};

// Each pass waits for one more host-not-found notice and then looks for a 10-second reconnect
// timer. It fires the timer if one is armed and stops when none is. With autoReconnect: 1 first
// attempt + 11 retries gives 12 SConnecting notices and 11 SReconnectAttempt notices.
TEST_P(Reconnect, AnUnreachableServerIsRetriedEveryTenSecondsAtMostElevenTimes) {
  const auto& c = GetParam();
  settings->autoReconnect = c.autoReconnect;
  // This name resolves to no machine, so every attempt ends in SHostNotFound.
  UseProfile(QStringLiteral("kestrum..invalid"), true);
  controller->Connect();
  int errorsSeen = 0;
  for (;;) {
    ASSERT_TRUE(Until([&] { return notices.CountOf(QStringLiteral("SHostNotFound")) > errorsSeen; }));
    ++errorsSeen;
    FakeTimer* reconnect = ActiveTimer(10000ms);
    if (!reconnect) break;
    EXPECT_TRUE(reconnect->SingleShot());
    // This bounds the loop so that endless retries fail the test instead of hanging it.
    ASSERT_LE(errorsSeen, 20) << "the retries never end";
    reconnect->Fire();
  }
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), 1 + c.expectedAttempts);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SReconnectAttempt")), c.expectedAttempts);
  EXPECT_TRUE(controller->LostByError());
  EXPECT_FALSE(controller->IsConnecting());
}

INSTANTIATE_TEST_SUITE_P(Cases, Reconnect,
                         ::testing::Values(ReconnectCase{"WithAutoReconnect", true, 11},
                                           ReconnectCase{"WithoutAutoReconnect", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three unread events survive the connection error, and the error still produces its notice.
TEST_F(Controller, AConnectionErrorKeepsTheUnreadEvents) {
  events.count = 3;
  controller->OnError(jcsCommConnectionResetByPeer);
  EXPECT_EQ(events.count, 3);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnectionResetByPeer")), 1);
}

struct AutoConnectCase {
  const char* name;
  bool autoConnect;
  bool savedPassword;
  bool online;
  bool connects;
};
void PrintTo(const AutoConnectCase& c, std::ostream* out) { *out << c.name; }

class AutoConnect : public MainFixture, public ::testing::WithParamInterface<AutoConnectCase> {};

// NetworkChanged arms a 1000 ms settle timer, and nothing connects before it fires. Only the first
// case connects, because auto-connect, a saved password and being online are all needed.
TEST_P(AutoConnect, ConnectsAboutOneSecondAfterStartOnlyWithASavedPassword) {
  const auto& c = GetParam();
  settings->autoConnect = c.autoConnect;
  UseProfile(QStringLiteral("kestrum..invalid"), c.savedPassword);
  controller->NetworkChanged(c.online);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), 0) << "connected before the network settled";
  // When no settle timer was armed there is nothing to fire, and the checks below still apply.
  if (FakeTimer* settle = ActiveTimer(1000ms)) settle->Fire();
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), c.connects ? 1 : 0);
  EXPECT_EQ(controller->IsConnecting(), c.connects);
  EXPECT_EQ(login.asked, 0) << "an automatic connect never asks";
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoConnect,
                         ::testing::Values(AutoConnectCase{"SavedPassword", true, true, true, true},
                                           AutoConnectCase{"NoSavedPassword", true, false, true, false},
                                           AutoConnectCase{"AutoConnectOff", false, true, true, false},
                                           AutoConnectCase{"Offline", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a loss by error, the network going off and on again and the settle timer firing start no
// automatic connect.
TEST_F(Controller, NoAutomaticConnectAfterAConnectionWasLostByError) {
  settings->autoConnect = true;
  UseProfile(QStringLiteral("kestrum..invalid"), true);
  controller->OnError(jcsCommConnectionResetByPeer);
  controller->NetworkChanged(false);
  controller->NetworkChanged(true);
  if (FakeTimer* settle = ActiveTimer(1000ms)) settle->Fire();
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), 0);
}

// Without a saved password, Connect opens the login dialog once and starts nothing until it is
// answered.
TEST_F(Controller, ConnectWithoutSavedPasswordAsksFirst) {
  UseProfile(QStringLiteral("localhost"), false);
  controller->Connect();
  EXPECT_EQ(login.asked, 1);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), 0);
  EXPECT_FALSE(controller->IsConnecting());
}

// Before the first Connect the engine only reports what it would send, which is enough to see
// what a completed login sends and to feed the server's answer.
TEST_F(Controller, CompletedLoginAnnouncesPresenceAndTakesTheNicknameFromTheOwnProfile) {
  // ApplySettings hands the profile to the engine. The profiles list starts empty, and completing
  // the login adds the current profile to it as the same shared object.
  UseProfile(QStringLiteral("localhost"), true);
  controller->ApplySettings();
  ASSERT_TRUE(settings->profiles.empty());
  controller->OnConnectProcedureComplete();

  EXPECT_EQ(controller->StatusCode(), MainController::kAvailable);
  const QString sent = view.trace.join(QLatin1Char('\n'));
  EXPECT_THAT(sent.toStdString(), HasSubstr("<presence"));
  // Captures the id of the vCard request sent to the account's own JID, so that the answer fed
  // back below carries the same id.
  const auto match = QRegularExpression(QStringLiteral(R"re(SENT: <iq to="user@localhost" id="([^"]+)" type="get">)re"
                                                       R"re(<vCard xmlns="vcard-temp"/></iq>)re"))
                         .match(sent);
  ASSERT_TRUE(match.hasMatch()) << sent.toStdString();
  ASSERT_EQ(settings->profiles.size(), 1u);
  EXPECT_EQ(settings->profiles.front(), settings->currentProfile);

  auto debug = engine.As<IJCDebugSupport>();
  // The nickname holds "<b>" as escaped XML. After parsing, the account name and the window
  // caption take it as the plain text "<b>Wren".
  const auto answer = kapi::ToBStr(QStringLiteral("<iq type='result' id='%1' from='user@localhost'>"
                                                  "<vCard xmlns='vcard-temp'><NICKNAME>&lt;b&gt;Wren</NICKNAME>"
                                                  "</vCard></iq>")
                                       .arg(match.captured(1)));
  // DebugData feeds the XML to the engine as if the server had sent it. The posted events are then
  // delivered so the controller sees the result.
  kapi::Check(debug->DebugData(answer.Get()));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(controller->AccountName(), QStringLiteral("<b>Wren"));
  ASSERT_FALSE(statusView.shown.empty());
  EXPECT_EQ(statusView.shown.back().windowCaption, QStringLiteral("<b>Wren"));
}

// Offline there is no 60-second timer. Once the stream is open a repeating one exists, and each
// firing sends one space after the last stanza. The XML log shows "SENT: " followed by that space.
// When the server drops the connection, the timer stops.
TEST_F(Controller, KeepAliveSendsOneSpaceEveryMinuteOnlyWhileConnected) {
  EXPECT_EQ(ActiveTimer(60000ms), nullptr) << "nothing to keep alive offline";
  OpenStream();
  FakeTimer* keepAlive = ActiveTimer(60000ms);
  ASSERT_TRUE(keepAlive);
  EXPECT_FALSE(keepAlive->SingleShot());
  keepAlive->Fire();
  ASSERT_TRUE(ServerGot("</iq> "));
  EXPECT_THAT(ReadFile(xmlLog->Path()).toStdString(), HasSubstr("SENT:  \r\n"));
  server->Drop();
  ASSERT_TRUE(Until([&] { return notices.CountOf(QStringLiteral("SConnectionResetByPeer")) == 1; }));
  EXPECT_FALSE(keepAlive->IsActive());
}

// The real password reaches the server, but the XML log shows it as eight asterisks. Neither the
// log nor the console trace contains "secret".
TEST_F(Controller, TraceLinesGoToTheConsoleAndXmlLogWithSecretsMasked) {
  OpenStream();
  ASSERT_TRUE(ServerGot(R"(<iq id="0" type="get">)"));
  server->Send(FieldsAnswer(0));
  ASSERT_TRUE(ServerGot(R"(<iq id="1" type="get")"));
  server->Send(FieldsAnswer(1));
  ASSERT_TRUE(ServerGot("<password>secret</password>"));
  QCoreApplication::sendPostedEvents();
  const QString log = ReadFile(xmlLog->Path());
  EXPECT_THAT(log.toStdString(), HasSubstr("RECV: <iq type='result' id='0'>"));
  EXPECT_THAT(log.toStdString(), HasSubstr("SENT: <iq id=\"2\" type=\"set\">"));
  EXPECT_THAT(log.toStdString(), HasSubstr("<password>********</password>"));
  EXPECT_THAT(log.toStdString(), ::testing::Not(HasSubstr("secret")));
  EXPECT_TRUE(view.trace.filter(QStringLiteral("<password>secret")).isEmpty());
}

// With 2 unread events, Disconnect asks first, and the question names the count. Answering no
// keeps the stream open. Answering yes closes it.
TEST_F(Controller, DisconnectWithUnreadEventsAsksAndNoKeepsTheConnection) {
  OpenStream();
  events.count = 2;
  questions.answer = false;
  controller->Disconnect();
  ASSERT_EQ(questions.asked.size(), 1);
  EXPECT_THAT(questions.asked.front().toStdString(), HasSubstr("2"));
  EXPECT_TRUE(EngineConnected());
  questions.answer = true;
  controller->Disconnect();
  ASSERT_TRUE(ServerGot("</stream:stream>"));
}

struct CloseCase {
  const char* name;
  bool closeMinimizes;
  int toBackground;
  int quits;
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class Close : public MainFixture, public ::testing::WithParamInterface<CloseCase> {};

// With closeMinimizes set, closing sends the window to the background once. Otherwise it quits
// once, after saving the settings file and hiding the tray icon.
TEST_P(Close, ClosingTheWindowHidesItOrQuitsInOrder) {
  const auto& c = GetParam();
  settings->closeMinimizes = c.closeMinimizes;
  controller->CloseRequested();
  EXPECT_EQ(view.toBackground, c.toBackground);
  EXPECT_EQ(view.quits, c.quits);
  // Quitting saves the settings and takes the tray icon away first.
  EXPECT_EQ(QFile::exists(settings->ConfigPath()), c.quits == 1);
  EXPECT_EQ(view.trayHidden, c.quits);
}

INSTANTIATE_TEST_SUITE_P(Cases, Close,
                         ::testing::Values(CloseCase{"CloseMinimizes", true, 1, 0}, CloseCase{"Quits", false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// contactListTrans is turned into opacity as value / 255: 255 gives 1.0 and 254 gives about 0.996.
struct ApplyCase {
  const char* name;
  int contactListTrans;
  bool showDebugWin;
  double opacity;
};
void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }

class Apply : public MainFixture, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(Apply, PushesTheSettingsIntoTheWindowAndTheEngine) {
  const auto& c = GetParam();
  settings->contactListTrans = c.contactListTrans;
  settings->showDebugWin = c.showDebugWin;
  settings->alwaysOnTop = true;
  UseProfile(QStringLiteral("example.org"), true);
  controller->ApplySettings();
  EXPECT_DOUBLE_EQ(view.opacity, c.opacity);
  EXPECT_TRUE(view.onTop);
  EXPECT_EQ(view.consoleVisible, c.showDebugWin);
  auto jid = kapi::ReadRef(static_cast<IJabberObject*>(engine.Get()), &IJabberObject::get_JID);
  ASSERT_TRUE(jid);
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), "user@example.org/home");
  EXPECT_EQ(kapi::ReadUtf8(engine.Get(), &IStanzer::get_Password), "secret");
  EXPECT_EQ(controller->AccountName(), QStringLiteral("user"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Apply,
                         ::testing::Values(ApplyCase{"Opaque", 255, true, 1.0},
                                           ApplyCase{"Blended", 254, false, 254 / 255.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pop-up window closes itself after the alert time only while the user asked for that.
TEST_F(Controller, ApplyGivesTheNoticeWindowItsCloseDelay) {
  // The delay is the alert time in milliseconds, and only when auto-close is on and the time is
  // positive. 7 s gives 7000 ms, while auto-close off or -3 s gives 0.
  struct Case {
    bool autoClose;
    int seconds;
    std::chrono::milliseconds delay;
  };
  for (const Case& c : {Case{true, 7, std::chrono::milliseconds(7000)}, Case{false, 7, std::chrono::milliseconds(0)},
                        Case{true, -3, std::chrono::milliseconds(0)}}) {
    settings->autoClosePopup = c.autoClose;
    settings->trayAlertTime = c.seconds;
    controller->ApplySettings();
    EXPECT_EQ(notices.closeDelay, c.delay) << "autoClosePopup " << c.autoClose << ", " << c.seconds << " s";
  }
}

// The wizard comes up only while the profiles list is empty. After one profile is added, showing
// the window again leaves the count at 1.
TEST_F(Controller, WithoutAnyProfileTheWizardComesUp) {
  controller->WindowShown();
  EXPECT_EQ(wizard.shown, 1);
  UseProfile(QStringLiteral("localhost"), true);
  settings->profiles.push_back(settings->currentProfile);
  controller->WindowShown();
  EXPECT_EQ(wizard.shown, 1);
}

// A profile that names its host and port is connected there, with the stream still addressed to
// its domain; the next profile without a host does not inherit it.
TEST_F(Controller, ConnectsToTheProfilesHostAndPortAndForgetsThemForTheNextProfile) {
  UseProfile(QStringLiteral("kestrum.invalid"), true);
  settings->currentProfile->host = QStringLiteral("127.0.0.1");
  controller->Connect();
  ASSERT_TRUE(ServerGot("to=\"kestrum.invalid\""));
  controller->Disconnect();
  ASSERT_TRUE(Until([&] { return !EngineConnected() && !controller->IsConnecting(); }));

  // A copy of the profile with another domain and no host. Connecting now looks up the domain
  // itself instead of reusing 127.0.0.1.
  auto next = std::make_shared<TProfile>(*settings->currentProfile);
  next->server = QStringLiteral("kestrum..invalid");
  next->host.clear();
  settings->currentProfile = next;
  controller->Connect();
  // The domain itself is looked up, and it names no machine.
  ASSERT_TRUE(Until([&] { return notices.CountOf(QStringLiteral("SHostNotFound")) == 1; }));
}

// With useSSL set, the first byte the loopback server receives is 0x16, the TLS handshake record
// type, and it arrives on the profile's port.
TEST_F(Controller, AnSSLProfileWithAPortUsesThatPortNotTheStandardOne) {
  UseProfile(QStringLiteral("localhost"), true);
  settings->currentProfile->useSSL = true;
  controller->Connect();
  // TLS from the first byte: a handshake record arrives on the profile's port.
  ASSERT_TRUE(Until([&] { return !server->Received().empty(); }));
  EXPECT_EQ(server->Received().front(), '\x16');
}

// "Connect" is usable only where it does something, "Disconnect" while there is something to end.
TEST_F(Controller, ConnectAndDisconnectAreUsableOnlyWhereTheyAct) {
  using Commands = std::pair<bool, bool>;  // connect, disconnect
  // The pair is (Connect usable, Disconnect usable), taken from what the view was last told.
  EXPECT_EQ(view.connectionCommands, Commands(true, false)) << "offline";
  OpenStream();
  EXPECT_EQ(view.connectionCommands, Commands(false, true)) << "logging in";
  // Choosing a status while logging in starts another connect, and the chosen status holds once
  // the login completes.
  status->ChooseStatus(3);  // away, chosen before the login completes
  EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), 1) << "a status chosen while connecting connects again";
  controller->OnConnectProcedureComplete();
  EXPECT_EQ(controller->StatusCode(), 3);
  EXPECT_EQ(view.connectionCommands, Commands(true, true)) << "away: Connect is the way back to available";
  status->ChooseStatus(MainController::kAvailable);
  EXPECT_EQ(view.connectionCommands, Commands(false, true)) << "available";
  controller->Disconnect();
  ASSERT_TRUE(Until([&] { return !EngineConnected(); }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(view.connectionCommands, Commands(true, false)) << "disconnected";
}

// Once the lookup fails, Connect is usable again and Disconnect is not.
TEST_F(Controller, AFailedAttemptMakesConnectUsableAgain) {
  UseProfile(QStringLiteral("kestrum..invalid"), true);
  controller->Connect();
  EXPECT_EQ(view.connectionCommands, std::make_pair(false, true));
  ASSERT_TRUE(Until([&] { return notices.CountOf(QStringLiteral("SHostNotFound")) == 1; }));
  EXPECT_EQ(view.connectionCommands, std::make_pair(true, false));
}

// The profile's login method and plain-password permission reach the engine: a scripted server
// on an unencrypted stream offers what each case names, and the client answers as the profile
// allows. Every case connects afresh after a profile with other settings.
TEST_F(Controller, TheProfilesLoginMethodAndPlainPermissionDecideWhatIsSent) {
  // The server offers both SASL PLAIN and the older jabber:iq:auth login on an unencrypted stream.
  const std::string saslAndOldLogin =
      "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
      "</mechanisms><auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>";
  // version='1.0' marks a modern stream. The last case uses the loopback header, which the client
  // must treat as offering no modern login.
  const std::string versioned =
      "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
      "id='s1' from='localhost' version='1.0'>";
  struct Case {
    const char* name;
    TLoginMethod method;
    bool allowPlain;
    std::string header;
    const char* sent;  // nullptr: nothing is sent and the login is refused
  };
  // A nullptr in sent means the profile permits none of the offered methods, so the login must be
  // refused with SAuthFailNoMethods.
  const Case cases[] = {
      {"modern, no plain", TLoginMethod::Modern, false, versioned, nullptr},
      {"modern, plain allowed", TLoginMethod::Modern, true, versioned, "mechanism='PLAIN'"},
      {"old method only", TLoginMethod::Legacy, false, versioned, "jabber:iq:auth"},
      {"modern, versionless answer", TLoginMethod::Modern, true, LoopbackServer::Header("s1"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case, so Received() holds only that case's traffic.
    server = std::make_unique<LoopbackServer>();
    UseProfile(QStringLiteral("localhost"), true);
    settings->currentProfile->loginMethod = c.method;
    settings->currentProfile->allowPlainInClear = c.allowPlain;
    // Notices accumulate across cases, so the refusal is counted from this case's starting value.
    const int refusalsBefore = notices.CountOf(QStringLiteral("SAuthFailNoMethods"));
    controller->Connect();
    ASSERT_TRUE(ServerGot("<stream:stream"));
    server->Send(c.header + saslAndOldLogin);
    if (c.sent) {
      EXPECT_TRUE(ServerGot(c.sent)) << server->Received();
      controller->Disconnect();
    } else {
      EXPECT_TRUE(Until([&] { return notices.CountOf(QStringLiteral("SAuthFailNoMethods")) == refusalsBefore + 1; }));
    }
    ASSERT_TRUE(Until([&] { return !EngineConnected() && !controller->IsConnecting(); }));
    // On a refusal, no auth element, no legacy query and no password have reached the server.
    if (!c.sent) {
      EXPECT_THAT(server->Received(), ::testing::Not(HasSubstr("<auth")));
      EXPECT_THAT(server->Received(), ::testing::Not(HasSubstr("jabber:iq:auth")));
      EXPECT_THAT(server->Received(), ::testing::Not(HasSubstr("secret")));
    }
  }
}

}  // namespace
}  // namespace kestrum::test
