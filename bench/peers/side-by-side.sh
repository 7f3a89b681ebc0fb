#!/usr/bin/env bash
# kestrum-cli and a small libstrophe client (strophe_peer) side by side, in turn, against one
# throwaway ejabberd on plain TCP: logging in with a 10,000- and a 50,000-item roster (peak and
# steady resident memory, CPU seconds until the whole roster is in), and receiving 10,000 chat
# messages (CPU per message). Each figure is the median of RUNS runs, with the spread (min..max)
# and the ratio of the medians (kestrum / libstrophe).
#   bench/peers/side-by-side.sh [RUNS]    (KESTRUM_CLI, STROPHE_PEER override the clients)
# kestrum-cli logs in with jabber:iq:auth (its only login without STARTTLS on this server);
# libstrophe with SASL, TLS disabled. Both write one line per roster item and message.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
cli=${KESTRUM_CLI:-$root/build/bin/kestrum-cli}
peer=${STROPHE_PEER:-$root/build/bin/strophe_peer}
[ -x "$cli" ] || { echo "side-by-side: no kestrum-cli at $cli (build first)" >&2; exit 1; }
[ -x "$peer" ] || { echo "side-by-side: no strophe_peer at $peer (build first; needs libstrophe-dev)" >&2; exit 1; }
messages=10000
sizes=(10000 50000)

work=$(mktemp -d)
# ejabberd runs as its own user when started as root: it must reach its folder.
chmod 755 "$work"
client=""
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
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
port=$EJABBERD_C2S_PORT

clk_tck=$(getconf CLK_TCK)
# CPU seconds of a process so far, every thread it ever had included.
cpu_seconds() { awk -v t="$clk_tck" '{ sub(/.*\) /, ""); split($0, f, " "); printf "%.3f\n", (f[12] + f[13]) / t }' "/proc/$1/stat"; }
# CPU nanoseconds of the process's live threads (finer than the tick count above).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s }'; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

wait_lines() {  # wait_lines PATTERN COUNT FILE SECONDS
  local limit=$(($(date +%s) + $4))
  until [ "$(grep -c "$1" "$3" 2>/dev/null)" -ge "$2" ]; do
    [ "$(date +%s)" -lt "$limit" ] || { echo "side-by-side: only $(grep -c "$1" "$3") of $2 lines \"$1\" in $3" >&2; exit 1; }
    alive_client || { echo "side-by-side: the client ended early" >&2; cat "$3" >&2; exit 1; }
    sleep 0.05
  done
}
alive_client() { [ -r "/proc/$client/stat" ] && [ "$(awk '{ sub(/.*\) /, ""); print substr($0, 1, 1) }' "/proc/$client/stat")" != Z ]; }

# start_client KIND USER RESOURCE [--no-presence]: starts the client in the background with its
# standard input on a pipe held open until stop_client.
start_client() {
  local kind=$1 user=$2 resource=$3
  shift 3
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  if [ "$kind" = kestrum ]; then
    KESTRUM_PASSWORD=$user-pass "$cli" --jid "$user@localhost/$resource" --port "$port" --login legacy "$@" \
      <"$work/in" >"$work/out" 2>"$work/err" &
  else
    "$peer" "$user@localhost/$resource" "$user-pass" 127.0.0.1 "$port" "$@" <"$work/in" >"$work/out" 2>"$work/err" &
  fi
  client=$!
  exec 9>"$work/in"
}
stop_client() {
  echo quit >&9
  exec 9>&-
  wait "$client" || true
  client=""
}

# One account per roster size, its roster filled in one bulk step: a client sends every roster
# set at once and waits until the server has pushed each back. (ejabberd's push_roster grows
# quadratically with the roster and outlasts ejabberdctl's one-minute limit at 50,000.)
fill_roster() {  # fill_roster USER COUNT
  local user=$1 n=$2
  "$root/tools/servers/ejabberd.sh" register "$work" "$user" "$user-pass" >/dev/null
  awk -v n="$n" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "raw <iq type=\"set\" id=\"f%d\"><query xmlns=\"jabber:iq:roster\"><item jid=\"contact%d@example.org\" name=\"Contact %d\"><group>Group %d</group></item></query></iq>\n", i, i, i, i % 50 }' >"$work/fill"
  start_client kestrum "$user" fill --no-presence
  cat "$work/fill" >&9
  wait_lines $'^roster\t' "$n" "$work/out" 900
  stop_client
}
for n in "${sizes[@]}"; do fill_roster "r$n" "$n"; done

# Results: lines "FIGURE KIND VALUE".
results=$work/results
: >"$results"

roster_run() {  # roster_run KIND SIZE
  local kind=$1 n=$2
  start_client "$kind" "r$n" "bench" --no-presence
  wait_lines $'^roster\t' "$n" "$work/out" 300
  local cpu
  cpu=$(cpu_seconds "$client")
  # Steady: once the roster is in and the client idles.
  sleep 1
  echo "roster$n.peak_MB $kind $(awk -v k="$(status_kb "$client" VmHWM)" 'BEGIN { printf "%.1f", k / 1024 }')" >>"$results"
  echo "roster$n.steady_MB $kind $(awk -v k="$(status_kb "$client" VmRSS)" 'BEGIN { printf "%.1f", k / 1024 }')" >>"$results"
  echo "roster$n.cpu_s $kind $cpu" >>"$results"
  stop_client
}

message_run() {  # message_run KIND RUN
  local kind=$1 run=$2
  start_client "$kind" bob "recv$run"
  wait_lines '^procedure-complete' 1 "$work/out" 60
  sleep 1
  local before after
  before=$(cpu_ns "$client")
  seq 1 "$messages" | awk -v to="bob@localhost/recv$run" '{ print "message " to " Message number " $1 ", sent to see what one costs." }' >"$work/commands"
  echo quit >>"$work/commands"
  KESTRUM_PASSWORD=alice-pass "$cli" --jid "alice@localhost/send$run" --port "$port" --login legacy --no-presence \
    <"$work/commands" >/dev/null
  wait_lines '^message' "$messages" "$work/out" 300
  after=$(cpu_ns "$client")
  echo "messages.cpu_us_per_message $kind $(awk -v a="$after" -v b="$before" -v n="$messages" 'BEGIN { printf "%.2f", (a - b) / n / 1000 }')" >>"$results"
  stop_client
}

# Alternating runs, so that both clients see the same load on the machine.
for run in $(seq 1 "$runs"); do
  for n in "${sizes[@]}"; do
    roster_run kestrum "$n"
    roster_run libstrophe "$n"
  done
  message_run kestrum "$run"
  message_run libstrophe "$run"
done

echo "side by side, $runs runs each, ejabberd on loopback, plain TCP: median (min..max), ratio kestrum/libstrophe"
awk '
  { v[$1 " " $2] = v[$1 " " $2] " " $3; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  function stats(list, out,   a, m, i, j, t) {
    m = split(list, a, " ")
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    out["median"] = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    out["min"] = a[1]; out["max"] = a[m]
  }
  END {
    printf "%-30s %28s %28s %8s\n", "figure", "kestrum-cli", "libstrophe", "ratio"
    for (i = 1; i <= n; i++) {
      f = order[i]
      stats(v[f " kestrum"], k); stats(v[f " libstrophe"], s)
      printf "%-30s %10.2f (%6.2f..%6.2f) %10.2f (%6.2f..%6.2f) %8.2f\n", f, k["median"], k["min"], k["max"],
             s["median"], s["min"], s["max"], (s["median"] > 0 ? k["median"] / s["median"] : 0)
    }
  }' "$results"
