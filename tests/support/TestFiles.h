// Files written and read by tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

namespace kestrum::test {

// Writes (replaces) a file, creating its folder; a failure fails the current test.
void WriteFile(const QString& path, const QByteArray& content);
// The whole file, or nothing when it cannot be read.
QByteArray ReadAll(const QString& path);

}  // namespace kestrum::test
