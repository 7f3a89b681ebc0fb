#!/usr/bin/env bash
# Login time, side by side in one run: kestrum-cli from start until it has logged in (every
# connect step done) and left again, with the automatic login (STARTTLS, SCRAM, binding)
# against ejabberd with its shipped security, and with the old login against the
# legacy-configured ejabberd. Prints the median and the spread of COUNT logins each.
#   bench/login.sh [COUNT]     (KESTRUM_CLI overrides the client, build/bin/kestrum-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-20}
cli=${KESTRUM_CLI:-$root/build/bin/kestrum-cli}
[ -x "$cli" ] || { echo "login: no kestrum-cli at $cli (build first)" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  "$root/tools/servers/ejabberd.sh" stop "$work" >/dev/null 2>&1 || true
  "$root/tools/servers/ejabberd-default.sh" stop "$work" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/home

"$root/tools/servers/ca.sh" "$work" >/dev/null
"$root/tools/servers/ejabberd.sh" start "$work" >/dev/null
"$root/tools/servers/ejabberd-default.sh" start "$work" >/dev/null
# shellcheck disable=SC1091
source "$work/ejabberd.env"
# shellcheck disable=SC1091
source "$work/ejabberd-default.env"

# measure NAME ARGS...: COUNT logins (standard input ends at once: quit after the login).
measure() {
  local name=$1
  shift
  local times=()
  for i in $(seq 1 "$count"); do
    local start end
    start=$(date +%s%N)
    KESTRUM_PASSWORD=alice-pass "$cli" --jid "alice@localhost/bench$i" --no-presence "$@" </dev/null >"$work/out"
    end=$(date +%s%N)
    grep -q '^procedure-complete' "$work/out" || { echo "login: $name did not log in" >&2; cat "$work/out" >&2; exit 1; }
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" '
    { t[NR] = $1 }
    END { printf "%-44s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%d logins)\n",
                 name, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000, NR }'
}

measure "automatic: STARTTLS + SCRAM, ejabberd default" --port "$EJABBERD_DEFAULT_C2S_PORT" --ca-file "$work/ca/ca.pem"
measure "legacy: jabber:iq:auth digest, ejabberd legacy" --port "$EJABBERD_C2S_PORT" --login legacy
