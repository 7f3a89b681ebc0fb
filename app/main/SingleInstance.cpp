#include "main/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kestrum {

SingleInstance::SingleInstance(const QString& folder) {
  QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
  if (dir.isEmpty()) dir = QDir::tempPath();
  QDir().mkpath(dir);
  path_ = QDir(dir).filePath(QString::fromLatin1(kLockName));
  lock_ = std::make_unique<QLockFile>(path_);
  // Only a dead owner makes a lock stale; a long-running copy keeps it however old it is.
  lock_->setStaleLockTime(0);
}

bool SingleInstance::Acquire() {
  if (!lock_->tryLock(0)) return false;
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

}  // namespace kestrum
