#!/usr/bin/env bash
# A burst of 10,000 chat messages from one contact, taken in by the window program with the chat
# open and by kestrum-cli, in turn, RUNS times each (default 3), against one throwaway ejabberd
# on 127.0.0.1:5222 (a busy port is waited for up to five minutes) on a virtual display with
# its own session and accessibility buses. The contact is a slixmpp client (bob, in alice's
# roster both ways); kestrum and kestrum-cli log in as alice. Per receiver: the time from the
# peer's first send until the last message shows (in the chat window's log; as kestrum-cli's
# 10,000th message line), messages per second, CPU seconds in that time, the time until the
# server had taken in the whole burst from the peer (it must be well short of the receiver's),
# and kestrum's resident memory before and after. A receiver that loses, reorders or
# duplicates a message, or stalls, fails the run. About half a minute a run of both.
#   bench/program/chat-burst.sh [RUNS]   (KESTRUM_BIN overrides build/bin)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
bin=${KESTRUM_BIN:-$root/build/bin}
for p in kestrum kestrum-cli kestrum-demo-profile; do
  [ -x "$bin/$p" ] || { echo "chat-burst: no $p in $bin (build first)" >&2; exit 1; }
done
for t in Xvfb openbox dbus-daemon ejabberdctl /usr/libexec/at-spi-bus-launcher; do
  command -v "$t" >/dev/null || { echo "chat-burst: $t is missing" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi, slixmpp' 2>/dev/null ||
  { echo "chat-burst: the Python modules pyatspi and slixmpp are missing" >&2; exit 1; }
me=chat-burst
# shellcheck source=bench/program/virtual-session.sh
source "$root/bench/program/virtual-session.sh"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

"$root/tools/servers/ca.sh" "$work" >/dev/null 2>&1
cat /etc/ssl/certs/ca-certificates.crt "$work/ca/ca.pem" >"$work/trusted.pem" 2>/dev/null || cp "$work/ca/ca.pem" "$work/trusted.pem"
export SSL_CERT_FILE=$work/trusted.pem
# Both client listeners of this server say "shaper: none" and it has no shaper rules, so
# nothing slows the burst down on its way through; its default queue limit per session
# (10,000 stanzas) stays as it is.
KESTRUM_C2S_PORT=5222 "$root/tools/servers/ejabberd.sh" start "$work" >/dev/null
ctl() { "$root/tools/servers/ejabberd.sh" ctl "$work" "$@" >/dev/null; }
ctl add_rosteritem alice localhost bob localhost "Burst Peer" Bench both
ctl add_rosteritem bob localhost alice localhost Alice Bench both

/usr/bin/python3 "$root/bench/program/chat_burst.py" --bin "$bin" --work "$work" --scripts "$root/tools" --runs "$runs"
