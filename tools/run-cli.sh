#!/usr/bin/env bash
# The command-line client: installs what is missing, builds, and runs kestrum-cli with the
# given arguments (see --help). Needs no display; tools/run.sh starts the window program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" >&2
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target kestrum-cli Stanzer KestrumXML kestrum_data >&2)
exec "$root/build/bin/kestrum-cli" "$@"
