#!/usr/bin/env bash
# check_install.sh BUILD_DIR: installs BUILD_DIR into a temporary prefix and checks what a
# desktop and the installed programs rely on. Prints every problem; fails if there was one.
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
problems=0
problem() {
  echo "PROBLEM: $*"
  problems=$((problems + 1))
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
  cat "$prefix.log"
  rm -f "$prefix.log"
  echo "cmake --install failed"
  exit 1
}
rm -f "$prefix.log"

for f in lib/libkapi.so lib/libKestrumXML.so lib/libStanzer.so etc/Kestrum/registry.ini \
  share/kestrum/DefaultConfig.xml share/kestrum/CountryInfo.ini share/kestrum/Branding/branding.xml \
  share/kestrum/Icons/Default/icondef.xml share/applications/org.kestrum.Kestrum.desktop \
  share/metainfo/org.kestrum.Kestrum.metainfo.xml share/icons/hicolor/96x96/apps/org.kestrum.Kestrum.png; do
  [ -s "$prefix/$f" ] || problem "missing $f"
done
compgen -G "$prefix/share/kestrum/Languages/*" >/dev/null || problem "no language file under share/kestrum/Languages"
[ -e "$prefix/share/kestrum/CMakeLists.txt" ] && problem "the data folder holds the build's CMakeLists.txt"

# Every program installed finds every library it needs, the project's from the prefix.
for program in "$prefix"/bin/*; do
  [ -x "$program" ] || continue
  deps=$(ldd "$program")
  grep -q "not found" <<<"$deps" && problem "$(basename "$program"): $(grep 'not found' <<<"$deps" | tr -s ' \t' ' ')"
  for lib in libkapi.so; do
    path=$(sed -n "s/^[[:space:]]*$lib => \([^ ]*\) .*/\1/p" <<<"$deps")
    [ -z "$path" ] && continue
    [ "$(realpath "$path")" = "$(realpath "$prefix/lib/$lib")" ] ||
      problem "$(basename "$program") loads $lib from $path, outside the prefix"
  done
done
[ -x "$prefix/bin/kestrum-cli" ] || problem "kestrum-cli is not installed"

# The component entries of the installed hive name libraries inside the prefix.
hive=$prefix/etc/Kestrum/registry.ini
entries=$(grep -c 'Library=' "$hive")
[ "$entries" -ge 2 ] || problem "the installed hive lists $entries component libraries"
while IFS= read -r library; do
  case $library in
  /*) problem "the installed hive names an absolute library path $library" ;;
  *) [ -f "$prefix/etc/Kestrum/$library" ] || problem "the installed hive names $library, which is not there" ;;
  esac
done < <(sed -n 's/.*\\Library="\(.*\)"$/\1/p' "$hive")

desktop-file-validate "$prefix/share/applications/org.kestrum.Kestrum.desktop" || problem "desktop entry invalid"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.kestrum.Kestrum.metainfo.xml" >"$prefix/as.txt" 2>&1 ||
  problem "AppStream metadata invalid: $(cat "$prefix/as.txt")"
icon_size=$(file -b "$prefix/share/icons/hicolor/96x96/apps/org.kestrum.Kestrum.png" | grep -o '[0-9]* x [0-9]*')
[ "$icon_size" = "96 x 96" ] || problem "the hicolor 96x96 icon is $icon_size"
grep -q '^Icon=org.kestrum.Kestrum$' "$prefix/share/applications/org.kestrum.Kestrum.desktop" || problem "desktop entry names another icon"

echo "installed tree checked: $problems problem(s)"
[ "$problems" -eq 0 ]
