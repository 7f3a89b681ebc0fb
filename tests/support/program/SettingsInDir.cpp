/*
 * Builds settings whose data folder and autostart entry lie in the given temporary folder, so a
 * test writes nothing outside it; the program folder is the build tree's.
 */
#include "support/program/SettingsInDir.h"

#include "core/Paths.h"

namespace kestrum::test {

std::unique_ptr<TSettings> SettingsInDir(const QTemporaryDir& dir) {
  TSettings::Locations where;
  where.dataDir = dir.path();
  where.programDir = Paths::ProgramDir();
  where.appName = QStringLiteral("Kestrum");
  where.autostartEntry = dir.filePath(QStringLiteral("autostart.desktop"));
  where.programFile = QStringLiteral("/bin/true");
  return std::make_unique<TSettings>(where);
}

}  // namespace kestrum::test
