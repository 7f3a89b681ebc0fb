// kestrum-demo-profile NAME USERNAME SERVER [--auto-connect] [--set KEY=VALUE]...
// Adds (or replaces) the profile NAME in the Config.xml of the per-user folder that
// XDG_DATA_HOME selects, makes it the current one and saves the password from the environment
// variable KESTRUM_DEMO_PASSWORD with it (not from the command line, where every user of the
// machine could read it). --auto-connect turns on connecting at start-up; --set gives a plain
// value of Config.xml by its element name (autoAwayTime=1, autoXA=true).
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

#include "core/SettingKeys.h"
#include "core/Settings.h"

namespace {

int Usage() {
  std::fputs(
      "usage: KESTRUM_DEMO_PASSWORD=... kestrum-demo-profile NAME USERNAME SERVER [--auto-connect] "
      "[--set KEY=VALUE]...\n",
      stderr);
  return 2;
}

const kestrum::TSettingKey* FindKey(const QString& name) {
  using kestrum::TSettingGroup;
  for (TSettingGroup group : {TSettingGroup::Remote, TSettingGroup::LocalHead, TSettingGroup::LocalIconSet,
                              TSettingGroup::LocalConnection, TSettingGroup::LocalTail})
    for (const kestrum::TSettingKey& key : kestrum::SettingKeys(group))
      if (name == QLatin1String(key.name)) return &key;
  return nullptr;
}

// Sets the value named in "KEY=VALUE"; false when there is no such key or the value does not fit.
bool SetValue(kestrum::TSettings& settings, const QString& assignment) {
  const qsizetype equals = assignment.indexOf(QLatin1Char('='));
  const kestrum::TSettingKey* key = equals > 0 ? FindKey(assignment.left(equals)) : nullptr;
  if (!key) return false;
  const QString value = assignment.mid(equals + 1);
  bool ok = true;
  std::visit(kestrum::Overloaded{
                 [&](bool kestrum::TSettings::*member) {
                   ok = value == QLatin1String("true") || value == QLatin1String("false");
                   settings.*member = value == QLatin1String("true");
                 },
                 [&](int kestrum::TSettings::*member) { settings.*member = value.toInt(&ok); },
                 [&](std::uint8_t kestrum::TSettings::*member) {
                   const uint number = value.toUInt(&ok);
                   ok = ok && number <= 255;
                   settings.*member = static_cast<std::uint8_t>(number);
                 },
                 [&](QString kestrum::TSettings::*member) { settings.*member = value; },
             },
             key->member);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  const bool autoConnect = args.removeAll(QStringLiteral("--auto-connect")) > 0;
  QStringList assignments;
  for (qsizetype i = args.indexOf(QStringLiteral("--set")); i >= 0; i = args.indexOf(QStringLiteral("--set"))) {
    if (i + 1 >= args.size()) return Usage();
    assignments << args[i + 1];
    args.remove(i, 2);
  }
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
    for (const QString& assignment : assignments) {
      if (!SetValue(settings, assignment)) {
        std::fprintf(stderr, "kestrum-demo-profile: no such setting or a value that does not fit: %s\n",
                     qPrintable(assignment));
        return 2;
      }
    }
    settings.Save();
    std::printf("%s\n", qPrintable(settings.ConfigPath()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrum-demo-profile: %s\n", error.what());
    return 1;
  }
  return 0;
}
