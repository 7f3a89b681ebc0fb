#include "core/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <set>

#include "core/Paths.h"
#include "kapi/Error.h"

namespace kestrum {

namespace {

// QSettings separates groups with '/'; the registry paths of the program use '\'.
QString ToSettingsPath(const QString& key) {
  QString path = key;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

QString Join(const QString& key, const QString& name) {
  const QString path = ToSettingsPath(key);
  return path.isEmpty() ? name : path + QLatin1Char('/') + name;
}

}  // namespace

Registry::Registry(Hive hive) {
  const QString path = HivePath(hive);
  if (hive == Hive::User) QDir().mkpath(QFileInfo(path).absolutePath());
  settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

Registry::~Registry() = default;  // QSettings writes pending changes when destroyed

QString Registry::HivePath(Hive hive) {
  if (hive == Hive::Machine) {
    QString env = qEnvironmentVariable("KESTRUM_MACHINE_HIVE");
    if (!env.isEmpty()) return env;
    return QDir::cleanPath(Paths::ExecutableDir() + QStringLiteral("/../etc/Kestrum/registry.ini"));
  }
  QString env = qEnvironmentVariable("KESTRUM_USER_HIVE");
  if (!env.isEmpty()) return env;
  return Paths::ConfigHome() + QStringLiteral("/Kestrum/registry.ini");
}

// An INI file has no empty keys: a key exists while it holds a value or a subkey.
bool Registry::KeyExists(const QString& key) const {
  const QString prefix = ToSettingsPath(key) + QLatin1Char('/');
  const QStringList keys = settings_->allKeys();
  return std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return k.startsWith(prefix); });
}

// Subkeys come sorted by name (code point order), the order QSettings keeps its keys in. The
// list is built from all keys rather than childGroups(), which misses groups of sections
// written as "[Software\Kestrum\...]" by hand.
QStringList Registry::SubKeys(const QString& key) const {
  const QString prefix = ToSettingsPath(key) + QLatin1Char('/');
  std::set<QString> names;
  for (const QString& k : settings_->allKeys()) {
    if (!k.startsWith(prefix)) continue;
    const QString rest = k.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash > 0) names.insert(rest.left(slash));
  }
  return QStringList(names.begin(), names.end());
}

bool Registry::ValueExists(const QString& key, const QString& name) const {
  return settings_->contains(Join(key, name));
}

QVariant Registry::Value(const QString& key, const QString& name, const QVariant& fallback) const {
  return settings_->value(Join(key, name), fallback);
}

void Registry::SetValue(const QString& key, const QString& name, const QVariant& value) {
  settings_->setValue(Join(key, name), value);
}

// Nothing to write: the key appears in the file with its first value.
void Registry::CreateKey(const QString&) {}

void Registry::DeleteKey(const QString& key) { settings_->remove(ToSettingsPath(key)); }

void Registry::Sync() {
  settings_->sync();
  if (settings_->status() != QSettings::NoError)
    throw kapi::Error("Could not write the registry file " + settings_->fileName().toStdString());
}

}  // namespace kestrum
