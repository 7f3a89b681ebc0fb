/*
 * Turns start-at-login on or off by writing or removing a desktop entry file that launches the
 * program, and reports it as enabled whenever that file exists. SetEnabled writes through
 * QSaveFile, so an existing entry is only replaced once the whole new text has been written, and
 * every failure simply returns.
 */
#include "core/Autostart.h"

#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestrum {

namespace Autostart {
namespace {

// Exec= needs quoting for paths with blanks and the characters the entry format reserves.
QString QuotedExec(const QString& path) {
  // Backslashes are doubled first so that the backslashes added for quotes, backticks and dollars
  // are not doubled again; for example /opt/a$b becomes "/opt/a\$b".
  QString escaped = path;
  escaped.replace('\\', QStringLiteral("\\\\"))
      .replace('"', QStringLiteral("\\\""))
      .replace('`', QStringLiteral("\\`"));
  escaped.replace('$', QStringLiteral("\\$"));
  return '"' + escaped + '"';
}

}  // namespace

QString DefaultEntryPath() { return Paths::ConfigHome() + QStringLiteral("/autostart/kestrum.desktop"); }

bool IsEnabled(const QString& entryPath) { return QFileInfo::exists(entryPath); }

void SetEnabled(const QString& entryPath, bool enabled, const QString& programPath, const QString& appName) {
  if (!enabled) {
    QFile::remove(entryPath);
    return;
  }
  // QSaveFile does not create folders, so the autostart folder is made first.
  QDir().mkpath(QFileInfo(entryPath).absolutePath());
  QSaveFile file(entryPath);
  if (!file.open(QIODevice::WriteOnly)) return;
  QString name = appName;
  // A line break in the name would start a new key line in the entry.
  name.remove('\n').remove('\r');
  const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=") +
                       QuotedExec(programPath) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
  file.write(text.toUtf8());
  file.commit();
}

}  // namespace Autostart

}  // namespace kestrum
