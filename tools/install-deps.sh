#!/usr/bin/env bash
# Installs the Debian packages listed in tools/deps/debian-packages.txt that are missing.
# Idempotent: runs apt only when something is missing. Installing a Jabber server package
# starts its system service; the project only runs throwaway instances, so a service this
# install started is stopped and disabled again at once. Recommended packages are left out: the
# list names everything the build and the tests use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/deps/debian-packages.txt")
missing=()
for p in "${wanted[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then missing+=("$p"); fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"

for service in ejabberd prosody; do
  [[ " ${missing[*]} " == *" $service "* ]] || continue
  if [ -d /run/systemd/system ]; then
    $sudo_cmd systemctl disable --now "$service" >/dev/null 2>&1 || true
  else
    $sudo_cmd service "$service" stop >/dev/null 2>&1 || true
    $sudo_cmd update-rc.d "$service" disable >/dev/null 2>&1 || true
  fi
  echo "Stopped and disabled the $service system service this install started (the tests run their own)."
done
