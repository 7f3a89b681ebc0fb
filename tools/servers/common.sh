# shellcheck shell=bash
# Shared helpers of the test-server scripts (sourced, not run).
set -euo pipefail

# shellcheck disable=SC2034 # used by the scripts that source this file
SERVERS_HOME=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's own interpreter: the python3 on PATH may not see Debian packages.
PY=/usr/bin/python3

die() {
  echo "$*" >&2
  exit 1
}

# free_port: a TCP port on 127.0.0.1 that nobody listens on right now.
free_port() {
  "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# wait_port PORT SECONDS [PID]: succeeds once something accepts on 127.0.0.1:PORT; gives up
# at once when process PID has ended.
wait_port() {
  "$PY" - "$1" "$2" "${3:-0}" <<'PYEOF'
import socket, sys, time
port, limit, pid = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])

def alive():
    if not pid:
        return True
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False

deadline = time.monotonic() + limit
while time.monotonic() < deadline and alive():
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.2)
sys.exit(1)
PYEOF
}

# fill TEMPLATE OUT KEY=VALUE...: replaces each @KEY@ in TEMPLATE.
fill() {
  local template=$1 out=$2
  shift 2
  cp "$template" "$out"
  local kv
  for kv in "$@"; do
    sed -i "s|@${kv%%=*}@|${kv#*=}|g" "$out"
  done
}

# alive PID: the process runs (a zombie waiting to be reaped does not count).
alive() {
  [ -r "/proc/$1/stat" ] || return 1
  [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" != "Z" ]
}

# stop_pid FILE: ends the process whose id FILE holds, politely first.
stop_pid() {
  local file=$1 pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  if alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      alive "$pid" || break
      sleep 0.1
    done
    if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$file"
}

# show_log FILE: prints a failed server's log so the fixture says why.
show_log() {
  echo "----- $1 -----" >&2
  tail -n 80 "$1" >&2 2>/dev/null || echo "(no log)" >&2
}
