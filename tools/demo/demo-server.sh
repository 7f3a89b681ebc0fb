#!/usr/bin/env bash
# demo-server.sh start DIR | stop DIR
# A throwaway ejabberd on 127.0.0.1:5222 (the port the program connects to) with the demo
# account demo@localhost (password in DIR/demo.env) and two demo contacts, alice and bob, in
# its roster both ways, kept online by demo_peer.py, which accepts subscriptions and answers
# messages. Everything lives in DIR; "stop" ends the peer and the server.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
servers=$(cd "$here/../servers" && pwd)
source "$servers/common.sh"
[ $# -eq 2 ] || die "usage: demo-server.sh start|stop DIR"
cmd=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
port=5222

# port_taken PORT: something accepts connections on 127.0.0.1:PORT.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case $cmd in
start)
  # As root the server runs as the ejabberd user, which must reach its folder inside DIR.
  [ "$(id -u)" -eq 0 ] && chmod 755 "$dir"
  if port_taken "$port"; then
    die "Port $port is taken (another Jabber server? 'ss -ltnp sport = :$port' names it); the demo server needs it."
  fi
  "$servers/ca.sh" "$dir" >"$dir/ca.log" 2>&1 || { cat "$dir/ca.log" >&2; die "could not make the test certificates"; }
  KESTRUM_C2S_PORT=$port "$servers/ejabberd.sh" start "$dir" >&2
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
  "$servers/ejabberd.sh" register "$dir" demo "$password" >/dev/null
  # Each ejabberdctl call starts a VM of its own; side by side they take the time of one.
  pids=()
  for contact in alice bob; do
    "$servers/ejabberd.sh" ctl "$dir" add_rosteritem demo localhost "$contact" localhost "${contact^}" "Demo contacts" both >/dev/null &
    pids+=($!)
    "$servers/ejabberd.sh" ctl "$dir" add_rosteritem "$contact" localhost demo localhost "Demo user" "Friends" both >/dev/null &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || die "could not fill the demo rosters"; done
  printf 'DEMO_USER=demo\nDEMO_SERVER=localhost\nDEMO_PASSWORD=%s\n' "$password" >"$dir/demo.env"
  chmod 600 "$dir/demo.env"
  # The certificate is made here, so the program and the peer trust it next to the system's.
  cat /etc/ssl/certs/ca-certificates.crt "$dir/ca/ca.pem" >"$dir/trusted.pem" 2>/dev/null || cp "$dir/ca/ca.pem" "$dir/trusted.pem"
  printf 'alice@localhost alice-pass\nbob@localhost bob-pass\n' |
    "$PY" "$here/demo_peer.py" 127.0.0.1 "$port" "$dir/ca/ca.pem" >"$dir/peer.log" 2>&1 &
  echo $! >"$dir/peer.pid"
  for _ in $(seq 1 300); do
    grep -q '^online' "$dir/peer.log" && break
    alive "$(cat "$dir/peer.pid")" || break
    sleep 0.1
  done
  if ! grep -q '^online' "$dir/peer.log"; then
    show_log "$dir/peer.log"
    "$0" stop "$dir" >/dev/null 2>&1 || true
    die "the demo contacts did not come online"
  fi
  echo "demo server up on 127.0.0.1:$port: demo@localhost with contacts alice and bob online" >&2
  ;;
stop)
  stop_pid "$dir/peer.pid"
  "$servers/ejabberd.sh" stop "$dir" >/dev/null 2>&1 || true
  ;;
*) die "demo-server.sh: unknown command $cmd" ;;
esac
