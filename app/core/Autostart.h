// "Start with the desktop session": an XDG autostart entry stands in for the Run value.
#pragma once

#include <QString>

namespace kestrum {

namespace Autostart {

QString DefaultEntryPath();  // $XDG_CONFIG_HOME/autostart/kestrum.desktop
bool IsEnabled(const QString& entryPath);
// Writes an entry that starts programPath, or removes the entry. Failures are not reported.
void SetEnabled(const QString& entryPath, bool enabled, const QString& programPath, const QString& appName);

}  // namespace Autostart

}  // namespace kestrum
