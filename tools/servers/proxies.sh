#!/usr/bin/env bash
# proxies.sh start DIR | stop DIR
# Throwaway proxies on free loopback ports, in DIR/proxies:
#   microsocks          SOCKS 5 with user name "kestrum" and password "proxy-pass"
#   danted              SOCKS 4 (and SOCKS 5 without login)
#   http-connect-proxy  HTTP CONNECT with Basic credentials "kestrum" / "proxy-pass"
# "start" waits until each accepts and writes DIR/proxies.env (SOCKS5_PORT, SOCKS4_PORT,
# HTTP_PROXY_PORT, PROXY_USER, PROXY_PASSWORD). A proxy that fails to start prints its log.
source "$(dirname "$0")/common.sh"
[ $# -eq 2 ] || die "usage: proxies.sh start|stop DIR"
cmd=$1
root=$(mkdir -p "$2" && cd "$2" && pwd)
dir=$root/proxies
user=kestrum
pass=proxy-pass

started() { # started NAME PORT LOG PIDFILE
  if ! wait_port "$2" 15 "$(cat "$4")"; then
    show_log "$3"
    "$0" stop "$root" >/dev/null 2>&1 || true
    die "$1 did not start"
  fi
}

case $cmd in
start)
  "$0" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$dir"
  socks5=$(free_port)
  microsocks -i 127.0.0.1 -p "$socks5" -u "$user" -P "$pass" >"$dir/microsocks.log" 2>&1 &
  echo $! >"$dir/microsocks.pid"
  started microsocks "$socks5" "$dir/microsocks.log" "$dir/microsocks.pid"

  socks4=$(free_port)
  fill "$SERVERS_HOME/danted.conf.in" "$dir/danted.conf" DIR="$dir" PORT="$socks4"
  danted -f "$dir/danted.conf" -p "$dir/danted.pid" -N 1 >"$dir/danted.console.log" 2>&1 &
  echo $! >"$dir/danted.shell.pid"
  started danted "$socks4" "$dir/danted.log" "$dir/danted.shell.pid"

  http=$(free_port)
  "$PY" "$SERVERS_HOME/http-connect-proxy.py" "$http" "$user" "$pass" >"$dir/http.log" 2>&1 &
  echo $! >"$dir/http.pid"
  started http-connect-proxy "$http" "$dir/http.log" "$dir/http.pid"

  printf 'SOCKS5_PORT=%s\nSOCKS4_PORT=%s\nHTTP_PROXY_PORT=%s\nPROXY_USER=%s\nPROXY_PASSWORD=%s\n' \
    "$socks5" "$socks4" "$http" "$user" "$pass" >"$root/proxies.env"
  echo "proxies up: socks5 $socks5, socks4 $socks4, http $http"
  ;;
stop)
  rm -f "$root/proxies.env"
  [ -d "$dir" ] || exit 0
  stop_pid "$dir/microsocks.pid"
  stop_pid "$dir/danted.pid"
  stop_pid "$dir/danted.shell.pid"
  stop_pid "$dir/http.pid"
  echo "proxies stopped"
  ;;
*) die "proxies.sh: unknown command $cmd" ;;
esac
