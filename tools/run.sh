#!/usr/bin/env bash
# Installs what is missing, builds, and runs the command-line client with the given arguments
# (see --help). The window program replaces it here once it exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" >&2
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target kestrum-cli Stanzer KestrumXML kestrum_data >&2)
exec "$root/build/bin/kestrum-cli" "$@"
