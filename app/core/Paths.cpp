#include "core/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace Paths {
namespace {

QString EnvPath(const char* name) { return QFile::decodeName(qgetenv(name)); }

QString HomeSubdir(const char* envName, const QString& fallback) {
  const QString fromEnv = EnvPath(envName);
  if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv)) return QDir::cleanPath(fromEnv);
  return QDir::cleanPath(QDir::homePath() + '/' + fallback);
}

}  // namespace

QString ExecutableDir() {
  // /proc/self/exe works without a QCoreApplication (tests, early start-up).
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  const QString target = exe.symLinkTarget();
  if (!target.isEmpty()) return QFileInfo(target).absolutePath();
  return QDir::currentPath();
}

QString ProgramDir() {
  const QString fromEnv = EnvPath("KESTRUM_DATA_DIR");
  if (!fromEnv.isEmpty()) return QDir::cleanPath(fromEnv);
  return QDir::cleanPath(ExecutableDir() + QStringLiteral("/../share/kestrum"));
}

QString ConfigHome() { return HomeSubdir("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString AppDataDir(const QString& appName) {
  const QString dir = HomeSubdir("XDG_DATA_HOME", QStringLiteral(".local/share")) + '/' + appName;
  if (QFileInfo::exists(dir)) return dir;
  // Parents get the usual permissions; the folder itself holds passwords and history.
  QDir().mkpath(QFileInfo(dir).absolutePath());
  const QByteArray native = QFile::encodeName(dir);
  if (::mkdir(native.constData(), 0700) != 0 && !QFileInfo(dir).isDir())
    throw std::runtime_error("Cannot create the folder " + dir.toStdString());
  ::chmod(native.constData(), 0700);  // mkdir honours the umask; make sure it is 0700
  return dir;
}

}  // namespace Paths

}  // namespace kestrum
