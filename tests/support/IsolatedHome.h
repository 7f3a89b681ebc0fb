// Per-test home folders: the XDG folders and both registry hives point into a fresh temporary
// folder, so a test never reads or writes the real user's files or the build tree's machine
// hive. The variables are restored when the object goes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace kestrum::test {

class IsolatedHome {
 public:
  IsolatedHome();
  ~IsolatedHome();
  IsolatedHome(const IsolatedHome&) = delete;
  IsolatedHome& operator=(const IsolatedHome&) = delete;

  // A path inside the temporary folder.
  QString Path(const QString& relative) const;
  QString MakeDir(const QString& relative) const;
  void WriteFile(const QString& relative, const QByteArray& bytes) const;

  QString UserHive() const { return Path(QStringLiteral("config/Kestrum/registry.ini")); }
  QString MachineHive() const { return Path(QStringLiteral("etc/Kestrum/registry.ini")); }

  // Sets an environment variable until the object goes.
  void Set(const char* name, const QString& value);

 private:
  QTemporaryDir dir_;
  std::map<std::string, QByteArray> saved_;  // a null value: the variable was unset
};

}  // namespace kestrum::test
