// Where the program finds its shipped data and where it keeps each user's files.
#pragma once

#include <QString>

namespace kestrum {

namespace Paths {

// The read-only program folder: $KESTRUM_DATA_DIR, else <exe dir>/../share/kestrum.
// No trailing slash.
QString ProgramDir();

// The per-user data folder $XDG_DATA_HOME/<appName> (~/.local/share/<appName> by default),
// created owner-only (0700) when missing. No trailing slash. Raises when it cannot be created.
QString AppDataDir(const QString& appName);

// The folder of the running executable (the current directory when unknown).
QString ExecutableDir();

// $XDG_CONFIG_HOME, else ~/.config.
QString ConfigHome();

}  // namespace Paths

}  // namespace kestrum
