// Per-test folders: XDG homes and both registry hives point into a fresh temporary folder, so a
// test never reads or writes the real user's files or the build tree's machine hive.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

class TIsolatedHome {
 public:
  TIsolatedHome() {
    Set("XDG_DATA_HOME", Path("data"));
    Set("XDG_CONFIG_HOME", Path("config"));
    Set("KESTRUM_USER_HIVE", Path("config/Kestrum/registry.ini"));
    Set("KESTRUM_MACHINE_HIVE", Path("etc/Kestrum/registry.ini"));
  }
  ~TIsolatedHome() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name.c_str());
      else
        qputenv(name.c_str(), value);
    }
  }
  TIsolatedHome(const TIsolatedHome&) = delete;
  TIsolatedHome& operator=(const TIsolatedHome&) = delete;

  QString Path(const QString& relative) const { return dir_.path() + '/' + relative; }
  QString MakeDir(const QString& relative) const {
    QDir().mkpath(Path(relative));
    return Path(relative);
  }
  void WriteFile(const QString& relative, const QByteArray& bytes) const {
    QFile file(Path(relative));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

 private:
  void Set(const char* name, const QString& value) {
    if (!saved_.count(name)) saved_[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
    qputenv(name, QFile::encodeName(value));
  }

  QTemporaryDir dir_;
  std::map<std::string, QByteArray> saved_;
};

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
