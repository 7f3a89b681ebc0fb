/*
 * Writes and reads whole files for tests: a failed write fails the current test, a failed read
 * gives an empty array.
 */
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kestrum::test {

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  // A short write fails too; a failing ASSERT returns only from this function, so callers must
  // check for fatal failures.
  ASSERT_EQ(file.write(content), content.size()) << path.toStdString();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace kestrum::test
