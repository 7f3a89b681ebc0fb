#include "PluginTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {
// Read before any test changes it.
const QString g_buildTreeHive = qEnvironmentVariable("KESTRUM_MACHINE_HIVE");
const char* const kVariables[] = {"KESTRUM_MACHINE_HIVE", "KESTRUM_USER_HIVE", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
}  // namespace

void PluginTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    saved_env_.emplace_back(name, value ? value : "");
  }
  setenv("KESTRUM_MACHINE_HIVE", MachineHive().toLocal8Bit().constData(), 1);
  setenv("KESTRUM_USER_HIVE", UserHive().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", Path(QStringLiteral("config")).toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", Path(QStringLiteral("data")).toLocal8Bit().constData(), 1);
}

void PluginTest::TearDown() {
  for (const auto& [name, value] : saved_env_) {
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
}

void PluginTest::WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

QByteArray PluginTest::Entry(const QString& progID, const QString& library, const QString& name, int visible,
                             int removable) {
  const QString key = QStringLiteral("Kestrum\\Components\\") + progID + QLatin1Char('\\');
  QString text;
  if (!library.isEmpty()) text += key + QStringLiteral("Library=\"%1\"\n").arg(library);
  text += key + QStringLiteral("Name=\"%1\"\n").arg(name);
  text += key + QStringLiteral("Description=\"About %1\"\n").arg(progID);
  if (visible >= 0) text += key + QStringLiteral("Visible=%1\n").arg(visible);
  if (removable >= 0) text += key + QStringLiteral("Removable=%1\n").arg(removable);
  return text.toUtf8();
}

QString PluginTest::BuildTreeMachineHive() { return g_buildTreeHive; }

kapi::ComPtr<TKAPIServices> PluginTest::NewServices() {
  auto services = kapi::Make<TKAPIServices>();
  services->OnLogMessage = [this](const QString& line) { log_.push_back(line.toStdString()); };
  return services;
}
