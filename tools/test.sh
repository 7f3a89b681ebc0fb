#!/usr/bin/env bash
# Everything the tests need, from a fresh Debian 12 machine: packages, build, all tests.
# The normal build runs every test (the slow ones against real servers carry the label
# "integration"); the sanitizer build runs the unit tests and a short fuzz smoke run.
#   KESTRUM_SKIP_ASAN=1 tools/test.sh   skips the sanitizer build (quicker while developing)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${KESTRUM_JOBS:-$(nproc)}

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if [ "${KESTRUM_SKIP_ASAN:-0}" != "1" ]; then
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"
fi
