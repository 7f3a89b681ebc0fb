// The registry stand-in: two INI hives with the key paths of the original registry
// ("Software\Kestrum\Components\Stanzer.KAPIComponent"), the machine hive (read-only data of
// the installation, the build tree's etc/Kestrum/registry.ini) and the user hive
// ($XDG_CONFIG_HOME/Kestrum/registry.ini). KESTRUM_MACHINE_HIVE and KESTRUM_USER_HIVE override
// the paths (tests).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace kestrum {

class Registry {
 public:
  enum class Hive { Machine, User };

  explicit Registry(Hive hive);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  static QString HivePath(Hive hive);

  // Key paths use backslashes, as on the original platform.
  // An INI file holds no empty keys: a key exists while it has a value or a subkey.
  bool KeyExists(const QString& key) const;
  // Subkey names sorted by code point (case-sensitive), as QSettings keeps its keys.
  QStringList SubKeys(const QString& key) const;
  bool ValueExists(const QString& key, const QString& name) const;
  QVariant Value(const QString& key, const QString& name, const QVariant& fallback = {}) const;
  void SetValue(const QString& key, const QString& name, const QVariant& value);
  void CreateKey(const QString& key);  // nothing to write: a key appears with its first value
  void DeleteKey(const QString& key);  // with its values and subkeys
  void Sync();                         // writes pending changes; raises on a write failure

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace kestrum
