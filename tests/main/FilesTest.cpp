// The files the program keeps for itself: logs created anew and owner-only, the single-instance
// lock.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main/SingleInstance.h"
#include "main/TextLog.h"

namespace kestrum {
namespace {

// Returns only the nine permission bits of the file's mode. info starts zeroed, so a failed stat
// yields 0 and the caller's comparison fails.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 0777;
}

// A previous log with other-readable permissions already exists. TextLog must replace both its
// content and its mode. "ü" must come out as the two UTF-8 bytes c3 bc, and each line must end in
// CRLF.
TEST(TextLog, IsCreatedAnewOwnerOnlyAndEndsLinesWithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("xml.log"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("last run's trace");
    old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  }
  TextLog log(path);
  log.AppendLine(QStringLiteral("SENT: über"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("SENT: \xc3\xbc"
                                       "ber\r\n"));
  EXPECT_EQ(ModeOf(path), 0600u);
}

// While the first instance holds the lock in the directory, a second one in the same directory
// cannot acquire it.
TEST(SingleInstance, ASecondCopyIsRefusedAndTheLockIsOwnerOnly) {
  QTemporaryDir dir;
  SingleInstance first(dir.path());
  ASSERT_TRUE(first.Acquire());
  EXPECT_EQ(ModeOf(first.LockPath()), 0600u);
  SingleInstance second(dir.path());
  EXPECT_FALSE(second.Acquire());
}

// The child exits at once and is reaped, so its process ID names no running process. A lock file
// written by hand with that ID is stale, and Acquire must take it over.
TEST(SingleInstance, TheLockOfAProcessThatDiedIsTakenOver) {
  QTemporaryDir dir;
  const pid_t child = ::fork();
  // _exit ends the child without running the parent's exit handlers or static destructors.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  // What QLockFile writes: process ID, application name, host name.
  QFile stale(QDir(dir.path()).filePath(QString::fromLatin1(SingleInstance::kLockName)));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(QByteArray::number(child) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
              QSysInfo::machineHostName().toUtf8() + "\n");
  stale.close();
  SingleInstance next(dir.path());
  EXPECT_TRUE(next.Acquire());
}

}  // namespace
}  // namespace kestrum
