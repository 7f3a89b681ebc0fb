#!/usr/bin/env bash
# servers.sh start DIR | stop DIR: every throwaway test peer at once (CA, ejabberd, Prosody,
# proxies), for running tests by hand. The CTest fixtures of tests/integration call the single
# scripts instead, so that each test waits only for the peers it needs.
source "$(dirname "$0")/common.sh"
[ $# -eq 2 ] || die "usage: servers.sh start|stop DIR"
case $1 in
start)
  "$SERVERS_HOME/ca.sh" "$2"
  "$SERVERS_HOME/ejabberd.sh" start "$2"
  "$SERVERS_HOME/prosody.sh" start "$2"
  "$SERVERS_HOME/ejabberd-default.sh" start "$2"
  "$SERVERS_HOME/prosody-default.sh" start "$2"
  "$SERVERS_HOME/prosody-tls12.sh" start "$2"
  "$SERVERS_HOME/proxies.sh" start "$2"
  ;;
stop)
  "$SERVERS_HOME/proxies.sh" stop "$2"
  "$SERVERS_HOME/prosody-tls12.sh" stop "$2"
  "$SERVERS_HOME/prosody-default.sh" stop "$2"
  "$SERVERS_HOME/ejabberd-default.sh" stop "$2"
  "$SERVERS_HOME/prosody.sh" stop "$2"
  "$SERVERS_HOME/ejabberd.sh" stop "$2"
  ;;
*) die "servers.sh: unknown command $1" ;;
esac
