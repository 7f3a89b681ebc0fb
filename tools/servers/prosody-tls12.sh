#!/usr/bin/env bash
# prosody-tls12.sh start DIR | stop DIR | register DIR USER PASSWORD: prosody-default with TLS
# held at 1.2, where it offers SCRAM-SHA-1-PLUS with tls-unique.
SERVER_FLAVOUR=tls12 exec "$(dirname "$0")/prosody.sh" "$@"
