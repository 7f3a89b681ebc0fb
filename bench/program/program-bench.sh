#!/usr/bin/env bash
# The window program against a minimal Qt Widgets window (kestrum-minimal-window), in one run
# on a virtual display (Xvfb with openbox), each measured COUNT times, the two alternating:
#   start-up   exec to the first paint of the main window (both print "shown <µs>" with
#              KESTRUM_BENCH_SHOWN_MARKER set), kestrum with its shipped data and a saved profile
#              that does not connect;
#   memory     VmRSS of kestrum logged in (automatic connect) to a throwaway ejabberd account
#              with an empty roster, and of the minimal window, each read 1 s after it is ready;
#   idle CPU   utime+stime ticks of the last logged-in kestrum (and of a minimal window beside
#              it) over 30 s.
# Prints medians with min..max. The program connects to 127.0.0.1:5222; a busy port is waited
# for up to five minutes.
#   bench/program/program-bench.sh [COUNT]   (KESTRUM_BIN overrides build/bin)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
count=${1:-5}
bin=${KESTRUM_BIN:-$root/build/bin}
for p in kestrum kestrum-minimal-window kestrum-demo-profile; do
  [ -x "$bin/$p" ] || { echo "program-bench: no $p in $bin (build first)" >&2; exit 1; }
done
for t in Xvfb openbox dbus-daemon ejabberdctl; do
  command -v "$t" >/dev/null || { echo "program-bench: $t is missing" >&2; exit 1; }
done
me=program-bench
# shellcheck source=bench/program/virtual-session.sh
source "$root/bench/program/virtual-session.sh"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
unset WAYLAND_DISPLAY

now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# launch PROGRAM: starts it with the marker on; sets $pid and $launched (µs).
launch() {
  : >"$work/err"
  launched=$(now_us)
  KESTRUM_BENCH_SHOWN_MARKER=1 "$bin/$1" 2>"$work/err" >/dev/null &
  pid=$!
}

# wait_shown: waits for the marker of $pid; sets $shown (µs).
wait_shown() {
  for _ in $(seq 1 1500); do
    shown=$(sed -n 's/^shown //p' "$work/err")
    [ -n "$shown" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "program-bench: no window shown by pid $pid" >&2
  cat "$work/err" >&2
  exit 1
}

finish() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Fields 14 and 15 of /proc/PID/stat, counted after the command name (which may hold spaces).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# summary VALUES...: "median (min..max)".
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%s (%s..%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

"$root/tools/servers/ca.sh" "$work" >/dev/null 2>&1
cat /etc/ssl/certs/ca-certificates.crt "$work/ca/ca.pem" >"$work/trusted.pem" 2>/dev/null || cp "$work/ca/ca.pem" "$work/trusted.pem"
export SSL_CERT_FILE=$work/trusted.pem
# alice has an empty roster on the throwaway server.
KESTRUM_DEMO_PASSWORD=alice-pass "$bin/kestrum-demo-profile" Bench alice localhost >/dev/null

# 1. Start-up; one unmeasured start each first, so both meet warm file caches.
for prog in kestrum-minimal-window kestrum; do
  launch "$prog"
  wait_shown
  finish "$pid"
done
startup_k=() startup_m=()
for _ in $(seq 1 "$count"); do
  for prog in kestrum-minimal-window kestrum; do
    launch "$prog"
    wait_shown
    finish "$pid"
    ms=$(awk -v a="$launched" -v b="$shown" 'BEGIN { printf "%.1f", (b - a) / 1000 }')
    if [ "$prog" = kestrum ]; then startup_k+=("$ms"); else startup_m+=("$ms"); fi
  done
done

# 2. Memory after login, then 3. idle CPU of the last one.
KESTRUM_C2S_PORT=5222 "$root/tools/servers/ejabberd.sh" start "$work" >/dev/null
KESTRUM_DEMO_PASSWORD=alice-pass "$bin/kestrum-demo-profile" Bench alice localhost --auto-connect >/dev/null
log=$work/ejabberd/logs/ejabberd.log
rss_k=() rss_m=()
for i in $(seq 1 "$count"); do
  launch kestrum-minimal-window
  wait_shown
  sleep 1
  rss_m+=("$(rss_kb "$pid")")
  minimal=$pid
  [ "$i" -lt "$count" ] && finish "$pid"

  before=$(grep -c 'Opened c2s session' "$log" || true)
  launch kestrum
  for _ in $(seq 1 500); do
    [ "$(grep -c 'Opened c2s session' "$log" || true)" -gt "$before" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  [ "$(grep -c 'Opened c2s session' "$log" || true)" -gt "$before" ] || {
    echo "program-bench: kestrum did not log in" >&2
    cat "$work/err" >&2
    exit 1
  }
  sleep 1
  rss_k+=("$(rss_kb "$pid")")
  [ "$i" -lt "$count" ] && finish "$pid"
done
closed=$(grep -c 'Closing c2s session' "$log" || true)
k0=$(ticks "$pid") m0=$(ticks "$minimal")
sleep 30
k1=$(ticks "$pid") m1=$(ticks "$minimal")
# Idle means connected all along: a dropped session would make the figure meaningless.
if [ "$(grep -c 'Closing c2s session' "$log" || true)" -ne "$closed" ] || ! kill -0 "$pid" 2>/dev/null; then
  echo "program-bench: kestrum did not stay connected while idle" >&2
  exit 1
fi
finish "$pid"
finish "$minimal"

sk=$(median "${startup_k[@]}") sm=$(median "${startup_m[@]}")
rk=$(median "${rss_k[@]}") rm=$(median "${rss_m[@]}")
printf '%-28s %-30s %-30s %s\n' "" "kestrum" "minimal Qt window" "ratio"
printf '%-28s %-30s %-30s %s\n' "start-up to shown, ms" "$(summary "${startup_k[@]}")" "$(summary "${startup_m[@]}")" \
  "$(awk -v a="$sk" -v b="$sm" 'BEGIN { printf "%.2f", a / b }')"
printf '%-28s %-30s %-30s %s\n' "VmRSS logged in, KiB" "$(summary "${rss_k[@]}")" "$(summary "${rss_m[@]}")" \
  "$(awk -v a="$rk" -v b="$rm" 'BEGIN { printf "%.2f", a / b }')"
printf '%-28s %-30s %-30s\n' "idle CPU ticks in 30 s" "$((k1 - k0))" "$((m1 - m0))"
echo "($count runs each, alternating; median (min..max); $(getconf CLK_TCK) ticks a second)"
