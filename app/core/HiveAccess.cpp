/*
 * Each call opens a fresh Registry on the chosen hive, so nothing is cached between calls.
 * WriteValue syncs before it returns, so the value is stored by then.
 */
#include "core/HiveAccess.h"

#include "core/Registry.h"

namespace kestrum {

namespace HiveAccess {
namespace {

// Any hive other than Machine maps to the user hive.
Registry::Hive ToRegistry(Hive hive) { return hive == Hive::Machine ? Registry::Hive::Machine : Registry::Hive::User; }

}  // namespace

QString HivePath(Hive hive) { return Registry::HivePath(ToRegistry(hive)); }

bool ValueExists(Hive hive, const QString& key, const QString& name) {
  return Registry(ToRegistry(hive)).ValueExists(key, name);
}

QVariant ReadValue(Hive hive, const QString& key, const QString& name, const QVariant& fallback) {
  return Registry(ToRegistry(hive)).Value(key, name, fallback);
}

void WriteValue(Hive hive, const QString& key, const QString& name, const QVariant& value) {
  Registry registry(ToRegistry(hive));
  registry.SetValue(key, name, value);
  registry.Sync();
}

}  // namespace HiveAccess

}  // namespace kestrum
