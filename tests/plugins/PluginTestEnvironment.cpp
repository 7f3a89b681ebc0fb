/*
 * Implements the PluginTest helpers that build INI component entries, report the build tree's
 * machine hive and create services whose log lines go to the fixture.
 */
#include "PluginTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {
// Read before any test changes it.
const QString g_buildTreeHive = qEnvironmentVariable("KESTRUM_MACHINE_HIVE");
}  // namespace

QByteArray PluginTest::Entry(const QString& progID, const QString& library, const QString& name, int visible,
                             int removable) {
  const QString key = QStringLiteral("Kestrum\\Components\\") + progID + QLatin1Char('\\');
  QString text;
  // A negative visible or removable value leaves that line out, and an empty library leaves out
  // Library, so tests can write incomplete entries.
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
  // The lambda captures this, so the services object must not log after the fixture is gone.
  services->OnLogMessage = [this](const QString& line) { log_.push_back(line.toStdString()); };
  return services;
}
