#!/usr/bin/env bash
# Round trip through a real server: one kestrum-cli sends 10,000 chat messages to another
# through a throwaway local ejabberd; checks that every message arrives, in order, and prints
# the messages per second.
#   bench/roundtrip.sh [COUNT]     (KESTRUM_CLI overrides the client, build/bin/kestrum-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10000}
cli=${KESTRUM_CLI:-$root/build/bin/kestrum-cli}
[ -x "$cli" ] || { echo "roundtrip: no kestrum-cli at $cli (build first)" >&2; exit 1; }

work=$(mktemp -d)
# ejabberd runs as its own user when started as root: it must reach its folder.
chmod 755 "$work"
cleanup() {
  [ -n "${receiver:-}" ] && kill "$receiver" 2>/dev/null || true
  exec 9>&- 2>/dev/null || true
  "$root/tools/servers/ejabberd.sh" stop "$work" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/home

"$root/tools/servers/ca.sh" "$work" >/dev/null
"$root/tools/servers/ejabberd.sh" start "$work" >/dev/null
# shellcheck disable=SC1091
source "$work/ejabberd.env"

# The receiver keeps reading commands from a pipe that stays open until the end.
mkfifo "$work/in"
KESTRUM_PASSWORD=bob-pass "$cli" --jid bob@localhost/bench --port "$EJABBERD_C2S_PORT" <"$work/in" >"$work/received" &
receiver=$!
exec 9>"$work/in"

wait_for() {  # wait_for PATTERN FILE SECONDS
  local limit=$(($(date +%s) + $3))
  until grep -q "$1" "$2" 2>/dev/null; do
    [ "$(date +%s)" -lt "$limit" ] || { echo "roundtrip: gave up waiting for $1" >&2; exit 1; }
    sleep 0.1
  done
}
wait_for '^procedure-complete' "$work/received" 60

seq 1 "$count" | awk '{ print "message bob@localhost/bench m" $1 }' >"$work/commands"
echo quit >>"$work/commands"

start=$(date +%s.%N)
KESTRUM_PASSWORD=alice-pass "$cli" --jid alice@localhost/bench --port "$EJABBERD_C2S_PORT" --no-presence \
  <"$work/commands" >"$work/sender"
limit=$(($(date +%s) + 600))
until [ "$(grep -c '^message' "$work/received")" -ge "$count" ]; do
  [ "$(date +%s)" -lt "$limit" ] || { echo "roundtrip: only $(grep -c '^message' "$work/received") of $count arrived" >&2; exit 1; }
  sleep 0.05
done
end=$(date +%s.%N)
echo quit >&9

# Every message once, in the order sent.
grep '^message' "$work/received" | cut -f5 >"$work/bodies"
if ! seq 1 "$count" | sed 's/^/m/' | cmp -s - "$work/bodies"; then
  echo "roundtrip: messages lost, doubled or out of order" >&2
  exit 1
fi
awk -v n="$count" -v s="$start" -v e="$end" \
  'BEGIN { t = e - s; printf "roundtrip: %d messages in %.2f s, %.0f messages/s, all in order\n", n, t, n / t }'
