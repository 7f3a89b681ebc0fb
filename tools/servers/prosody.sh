#!/usr/bin/env bash
# prosody.sh start DIR | stop DIR | register DIR USER PASSWORD
# A throwaway Prosody in DIR/prosody on free loopback ports, using DIR/ca (made by ca.sh).
# "start" waits until both client ports accept, creates the accounts alice and bob (passwords
# "alice-pass", "bob-pass") and writes DIR/prosody.env (PROSODY_C2S_PORT, PROSODY_TLS_PORT,
# PROSODY_HOST). A server that fails to start prints its log and fails. KESTRUM_C2S_PORT=N puts
# the plain client port on N instead of a free one (the program itself always connects to 5222).
source "$(dirname "$0")/common.sh"
[ $# -ge 2 ] || die "usage: prosody.sh start|stop|register DIR ..."
cmd=$1
root=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
# SERVER_FLAVOUR=default: the variant with the server's shipped security (prosody-default.sh),
# in DIR/prosody-default, writing DIR/prosody-default.env with PROSODY_DEFAULT_... names.
name=prosody${SERVER_FLAVOUR:+-$SERVER_FLAVOUR}
prefix=$(echo "$name" | tr 'a-z-' 'A-Z_')
dir=$root/$name

ctl() { prosodyctl --config "$dir/prosody.cfg.lua" "$@"; }

case $cmd in
start)
  [ -f "$root/ca/server.pem" ] || die "prosody.sh: run ca.sh $root first"
  "$0" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$dir/data" "$dir/certs"
  c2s=${KESTRUM_C2S_PORT:-$(free_port)}
  tls=$(free_port)
  fill "$SERVERS_HOME/$name.cfg.lua.in" "$dir/prosody.cfg.lua" DIR="$dir" C2S_PORT="$c2s" TLS_PORT="$tls" \
    CERT_DIR="$root/ca"
  prosody --config "$dir/prosody.cfg.lua" -F >"$dir/console.log" 2>&1 &
  echo $! >"$dir/pid"
  if ! wait_port "$c2s" 30 "$(cat "$dir/pid")" || ! wait_port "$tls" 10 "$(cat "$dir/pid")"; then
    show_log "$dir/console.log"
    show_log "$dir/prosody.log"
    "$0" stop "$root" >/dev/null 2>&1 || true
    die "prosody did not start"
  fi
  for user in alice bob; do
    ctl register "$user" localhost "$user-pass" >/dev/null || {
      show_log "$dir/prosody.log"
      die "prosody: could not register $user"
    }
  done
  printf '%s_HOST=localhost\n%s_C2S_PORT=%s\n%s_TLS_PORT=%s\n' "$prefix" "$prefix" "$c2s" "$prefix" "$tls" >"$root/$name.env"
  echo "prosody up: c2s $c2s, tls $tls (log $dir/prosody.log)"
  ;;
stop)
  rm -f "$root/$name.env"
  [ -d "$dir" ] || exit 0
  stop_pid "$dir/pid"
  echo "prosody stopped"
  ;;
register)
  [ $# -eq 2 ] || die "usage: prosody.sh register DIR USER PASSWORD"
  ctl register "$1" localhost "$2"
  ;;
*) die "prosody.sh: unknown command $cmd" ;;
esac
