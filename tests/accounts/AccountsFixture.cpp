/*
 * Prepares what the account tests share: an isolated home whose machine hive still points at the
 * build tree, settings over folders inside it, and the English language scanned from the data
 * folder. Engines come from services created and loaded on the first NewEngine call and reused
 * after that. Profile builds a profile from its parts. WaitFor pumps the Qt event loop, including
 * deferred deletions, until a condition holds or a deadline passes.
 */
#include "AccountsFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "core/Localization.h"
#include "plugins/InstanceCreators.h"
#include "plugins/KAPIServices.h"

namespace kestrum::test {

namespace {
// Read before any test points the hives elsewhere.
const QString g_buildTreeHive = qEnvironmentVariable("KESTRUM_MACHINE_HIVE");
// Both values are read during static initialisation, before any test's home can change the
// environment.
const QString g_dataDir = qEnvironmentVariable("KESTRUM_DATA_DIR");
}  // namespace

AccountsEnvironment::AccountsEnvironment() {
  // Points the hive back at the build tree inside the isolated home, so components are still
  // found.
  home.Set("KESTRUM_MACHINE_HIVE", g_buildTreeHive);
  TSettings::Locations where;
  where.dataDir = home.MakeDir(QStringLiteral("data/Kestrum"));
  where.programDir = home.MakeDir(QStringLiteral("program"));
  where.appName = QStringLiteral("Kestrum");
  settings = std::make_unique<TSettings>(where);
  auto& languages = TLocalization::Instance();
  languages.Clear();
  // If no scanned language is named English, the list stays cleared, with nothing selected.
  languages.ScanLanguages(g_dataDir);
  for (const auto& language : languages.Languages())
    if (language.name == QLatin1String("English")) languages.SelectLanguage(language);
}

AccountsEnvironment::~AccountsEnvironment() = default;

kapi::ComPtr<IStanzer> AccountsEnvironment::NewEngine() {
  // A static initialised by a lambda: only the first call sets the hive variable, loads components
  // and registers the services. Later calls just make a new client.
  static kapi::ComPtr<TKAPIServices> services = [] {
    qputenv("KESTRUM_MACHINE_HIVE", g_buildTreeHive.toLocal8Bit());
    auto made = kapi::Make<TKAPIServices>();
    made->LoadComponents();
    SetInstanceServices(made.Get());
    return made;
  }();
  return NewClient();
}

std::shared_ptr<TProfile> AccountsEnvironment::Profile(const QString& username, const QString& server,
                                                       const QString& password, bool savePassword, bool ssl) {
  auto profile = std::make_shared<TProfile>();
  profile->username = username;
  profile->server = server;
  profile->name = username + QLatin1Char('@') + server;
  profile->password = password;
  profile->savePassword = savePassword;
  profile->useSSL = ssl;
  return profile;
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Handles events for up to 50 ms per pass, then sleeps 5 ms. A 20000 ms deadline therefore
    // allows roughly 20000/55 ≈ 360 passes at most.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // As the event loop would: objects let go with deleteLater() go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace kestrum::test
