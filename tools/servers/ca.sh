#!/usr/bin/env bash
# ca.sh DIR: makes a throwaway certificate authority and a server certificate for "localhost"
# (and 127.0.0.1, conference.localhost) signed by it, in DIR/ca:
#   ca.pem            the authority's certificate, what a client trusts
#   server.crt/.key   the server's certificate and key; server.pem holds both
#   other-ca.pem      an unrelated authority, for tests that must be refused
source "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || die "usage: ca.sh DIR"
dir=$1/ca
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
subj() { openssl req -new -x509 -nodes -newkey rsa:2048 -days 2 -sha256 -subj "/CN=$1" -keyout "$2.key" -out "$2.pem" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null; }
subj "Kestrum Test CA" ca
subj "Kestrum Other CA" other-ca
openssl req -new -nodes -newkey rsa:2048 -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
cat > server.ext <<EXT
basicConstraints=CA:FALSE
keyUsage=digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,DNS:conference.localhost,IP:127.0.0.1
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -sha256 -extfile server.ext \
  -out server.crt 2>/dev/null
cat server.key server.crt > server.pem
chmod 644 ./*.pem ./*.crt ./*.key
openssl verify -CAfile ca.pem server.crt >/dev/null || die "ca.sh: the server certificate does not verify"
echo "certificate authority made in $dir"
