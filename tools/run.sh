#!/usr/bin/env bash
# The program as a newcomer meets it: installs what is missing, builds, starts a throwaway
# Jabber server on 127.0.0.1:5222 with a demo account and two demo contacts who are online and
# answer, and starts kestrum with throwaway folders of its own, set up to log in to that
# account at once. Everything started here ends when the program ends.
#   tools/run.sh          as above
#   tools/run.sh --help   this text
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

case ${1:-} in
-h | --help)
  sed -n '2,7s/^# \{0,1\}//p' "$0"
  exit 0
  ;;
"") ;;
*)
  echo "run.sh: no options besides --help (tools/run-cli.sh runs the command-line client)" >&2
  exit 2
  ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a desktop session or under xvfb-run." >&2
  exit 1
fi

"$root/tools/install-deps.sh" >&2
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default --target kestrum kestrum-demo-profile kestrum_data Stanzer KestrumXML >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-demo.XXXXXX")
# As root the server runs as the ejabberd user, which must pass through to its folder.
[ "$(id -u)" -eq 0 ] && chmod 755 "$work"
cleanup() {
  "$root/tools/demo/demo-server.sh" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$root/tools/demo/demo-server.sh" start "$work/server"
# shellcheck disable=SC1091
source "$work/server/demo.env"

# Folders of its own, so the user's real settings, history and autostart entry stay untouched.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# Outside a desktop session (xvfb-run, ssh) there is no runtime folder for the instance lock.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
fi
# The demo server's certificate is made by the set-up; trust it beside the system's.
export SSL_CERT_FILE="$work/server/trusted.pem"
KESTRUM_DEMO_PASSWORD=$DEMO_PASSWORD build/bin/kestrum-demo-profile Demo "$DEMO_USER" "$DEMO_SERVER" --auto-connect >/dev/null

echo "Starting kestrum as $DEMO_USER@$DEMO_SERVER (its password is saved in the throwaway profile); alice and bob answer messages." >&2
status=0
build/bin/kestrum || status=$?
exit "$status"
