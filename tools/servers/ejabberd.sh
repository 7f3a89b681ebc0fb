#!/usr/bin/env bash
# ejabberd.sh start DIR | stop DIR | resume DIR | register DIR USER PASSWORD | ctl DIR ARGS...
# A throwaway ejabberd in DIR/ejabberd on free loopback ports, using DIR/ca (made by ca.sh).
# "start" waits until both client ports accept, creates the accounts alice and bob (passwords
# "alice-pass", "bob-pass") and writes DIR/ejabberd.env (EJABBERD_C2S_PORT, EJABBERD_TLS_PORT,
# EJABBERD_HOST). A server that fails to start prints its log and fails. KESTRUM_C2S_PORT=N puts
# the plain client port on N instead of a free one (the program itself always connects to 5222).
source "$(dirname "$0")/common.sh"
[ $# -ge 2 ] || die "usage: ejabberd.sh start|stop|resume|register|ctl DIR ..."
cmd=$1
root=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
# SERVER_FLAVOUR=default: the variant with the server's shipped security (ejabberd-default.sh),
# in DIR/ejabberd-default, writing DIR/ejabberd-default.env with EJABBERD_DEFAULT_... names.
name=ejabberd${SERVER_FLAVOUR:+-$SERVER_FLAVOUR}
prefix=$(echo "$name" | tr 'a-z-' 'A-Z_')
dir=$root/$name

ctl() {
  ejabberdctl --config-dir "$dir" --config "$dir/ejabberd.yml" --ctl-config "$dir/ejabberdctl.cfg" \
    --spool "$dir/spool" --logs "$dir/logs" "$@"
}

case $cmd in
start)
  [ -f "$root/ca/server.pem" ] || die "ejabberd.sh: run ca.sh $root first"
  "$0" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$dir/spool" "$dir/logs"
  c2s=${KESTRUM_C2S_PORT:-$(free_port)}
  tls=$(free_port)
  dist=$(free_port)
  fill "$SERVERS_HOME/$name.yml.in" "$dir/ejabberd.yml" C2S_PORT="$c2s" TLS_PORT="$tls" CERT="$root/ca/server.pem"
  fill "$SERVERS_HOME/ejabberdctl.cfg.in" "$dir/ejabberdctl.cfg" DIST_PORT="$dist" NODE="kestrum$dist@localhost" \
    PID_FILE="$dir/ejabberd.pid"
  echo '{lookup, [file, native]}.' >"$dir/inetrc"
  # As root, ejabberdctl runs the server as the ejabberd user.
  [ "$(id -u)" -eq 0 ] && chown -R ejabberd: "$dir"
  ctl foreground >"$dir/logs/console.log" 2>&1 &
  echo $! >"$dir/pid"
  if ! wait_port "$c2s" 90 "$(cat "$dir/pid")" || ! wait_port "$tls" 10 "$(cat "$dir/pid")"; then
    show_log "$dir/logs/console.log"
    show_log "$dir/logs/ejabberd.log"
    "$0" stop "$root" >/dev/null 2>&1 || true
    die "ejabberd did not start"
  fi
  for user in alice bob; do
    ctl register "$user" localhost "$user-pass" >/dev/null || {
      show_log "$dir/logs/ejabberd.log"
      die "ejabberd: could not register $user"
    }
  done
  printf '%s_HOST=localhost\n%s_C2S_PORT=%s\n%s_TLS_PORT=%s\n' "$prefix" "$prefix" "$c2s" "$prefix" "$tls" >"$root/$name.env"
  echo "ejabberd up: c2s $c2s, tls $tls (log $dir/logs)"
  ;;
resume)
  # Starts the server of an earlier "start" again on the same ports with its accounts kept (a
  # server that went away and came back).
  [ -f "$dir/ejabberd.yml" ] || die "ejabberd.sh: nothing to resume in $dir"
  c2s=$(sed -n 's/^  - port: //p' "$dir/ejabberd.yml" | sed -n 1p)
  tls=$(sed -n 's/^  - port: //p' "$dir/ejabberd.yml" | sed -n 2p)
  ctl foreground >>"$dir/logs/console.log" 2>&1 &
  echo $! >"$dir/pid"
  wait_port "$c2s" 90 "$(cat "$dir/pid")" || {
    show_log "$dir/logs/console.log"
    die "ejabberd did not start again"
  }
  printf '%s_HOST=localhost\n%s_C2S_PORT=%s\n%s_TLS_PORT=%s\n' "$prefix" "$prefix" "$c2s" "$prefix" "$tls" >"$root/$name.env"
  echo "ejabberd up again: c2s $c2s"
  ;;
stop)
  rm -f "$root/$name.env"
  [ -d "$dir" ] || exit 0
  # The Erlang VM is a grandchild of the shell that started it: end it by the id it wrote
  # (SIGTERM makes it shut down in order).
  stop_pid "$dir/ejabberd.pid"
  stop_pid "$dir/pid"
  echo "ejabberd stopped"
  ;;
register)
  [ $# -eq 2 ] || die "usage: ejabberd.sh register DIR USER PASSWORD"
  ctl register "$1" localhost "$2"
  ;;
ctl)
  ctl "$@"
  ;;
*) die "ejabberd.sh: unknown command $cmd" ;;
esac
