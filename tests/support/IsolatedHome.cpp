/*
 * On construction, the XDG data and config folders and both hive variables are pointed into a
 * fresh temporary folder. Each variable's earlier value is saved the first time it is set, and all
 * of them are restored on destruction.
 */
#include "support/IsolatedHome.h"

#include <QFile>

#include "support/TestFiles.h"

namespace kestrum::test {

IsolatedHome::IsolatedHome() {
  Set("XDG_DATA_HOME", Path(QStringLiteral("data")));
  Set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
  Set("KESTRUM_USER_HIVE", UserHive());
  Set("KESTRUM_MACHINE_HIVE", MachineHive());
}

IsolatedHome::~IsolatedHome() {
  for (const auto& [name, value] : saved_) {
    // A null saved value means the variable was unset before, so it is removed rather than set to
    // empty.
    if (value.isNull())
      qunsetenv(name.c_str());
    else
      qputenv(name.c_str(), value);
  }
}

QString IsolatedHome::Path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

QString IsolatedHome::MakeDir(const QString& relative) const {
  QDir().mkpath(Path(relative));
  return Path(relative);
}

void IsolatedHome::WriteFile(const QString& relative, const QByteArray& bytes) const {
  test::WriteFile(Path(relative), bytes);
}

void IsolatedHome::Set(const char* name, const QString& value) {
  // Only the first Set of a name saves the value, so repeated Sets still restore the value from
  // before the object existed.
  if (!saved_.count(name)) saved_[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
  qputenv(name, QFile::encodeName(value));
}

}  // namespace kestrum::test
