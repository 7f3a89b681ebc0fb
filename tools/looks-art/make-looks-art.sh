#!/usr/bin/env bash
# Redraws the pictures of the shipped icon set and emoticon scheme, with their icondef.xml
# files, into data/Icons/Default and data/Emoticons/Default. The results are committed; the
# build only copies them. Needs g++, pkg-config and Qt 6 (qt6-base-dev).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra "$here/DrawLooks.cpp" -o "$work/draw-looks" $(pkg-config --cflags --libs Qt6Gui)
rm -rf "$repo/data/Icons/Default" "$repo/data/Emoticons/Default"
QT_QPA_PLATFORM=offscreen "$work/draw-looks" "$repo/data"
