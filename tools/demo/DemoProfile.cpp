// kestrum-demo-profile NAME USERNAME SERVER [--auto-connect]
// Adds (or replaces) the profile NAME in the Config.xml of the per-user folder that
// XDG_DATA_HOME selects, makes it the current one and saves the password from the environment
// variable KESTRUM_DEMO_PASSWORD with it (not from the command line, where every user of the
// machine could read it). --auto-connect turns on connecting at start-up.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

#include "core/Settings.h"

namespace {

int Usage() {
  std::fputs("usage: KESTRUM_DEMO_PASSWORD=... kestrum-demo-profile NAME USERNAME SERVER [--auto-connect]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  const bool autoConnect = args.removeAll(QStringLiteral("--auto-connect")) > 0;
  if (args.size() != 3 || !qEnvironmentVariableIsSet("KESTRUM_DEMO_PASSWORD")) return Usage();

  try {
    kestrum::TSettings settings(kestrum::TSettings::DefaultLocations(QStringLiteral("Kestrum")));
    settings.Load();
    auto profile = settings.FindProfile(args[0]);
    if (!profile) {
      profile = std::make_shared<kestrum::TProfile>();
      settings.profiles.push_back(profile);
    }
    profile->name = args[0];
    profile->username = args[1];
    profile->server = args[2];
    profile->password = qEnvironmentVariable("KESTRUM_DEMO_PASSWORD");
    profile->savePassword = true;
    settings.currentProfile = profile;
    if (autoConnect) settings.autoConnect = true;
    settings.Save();
    std::printf("%s\n", qPrintable(settings.ConfigPath()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrum-demo-profile: %s\n", error.what());
    return 1;
  }
  return 0;
}
