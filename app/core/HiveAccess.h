// Shorthands for single values of the two registry hives (core/Registry.h): the machine hive
// (installation data, read-only for the program) and the user hive. Key paths use backslashes
// ("Software\Kestrum").
#pragma once

#include <QString>
#include <QVariant>

namespace kestrum {

namespace HiveAccess {

enum class Hive { Machine, User };

QString HivePath(Hive hive);
bool ValueExists(Hive hive, const QString& key, const QString& name);
QVariant ReadValue(Hive hive, const QString& key, const QString& name, const QVariant& fallback = {});
void WriteValue(Hive hive, const QString& key, const QString& name, const QVariant& value);

}  // namespace HiveAccess

}  // namespace kestrum
