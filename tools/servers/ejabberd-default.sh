#!/usr/bin/env bash
# ejabberd-default.sh start DIR | stop DIR | register DIR USER PASSWORD: the throwaway ejabberd as
# installed today, with its shipped security (STARTTLS required, hashed passwords, SASL only).
SERVER_FLAVOUR=default exec "$(dirname "$0")/ejabberd.sh" "$@"
