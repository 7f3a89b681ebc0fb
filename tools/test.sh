#!/usr/bin/env bash
# Everything the tests need, from a fresh Debian 12 machine: packages, build, all tests.
# The normal build runs every test (the slow ones against real servers carry the label
# "integration"); the sanitizer build runs the unit tests and a short fuzz smoke run.
#   KESTRUM_SKIP_ASAN=1 tools/test.sh   skips the sanitizer build (quicker while developing)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
echo "test.sh: packages ready after ${SECONDS} s"
jobs=${KESTRUM_JOBS:-$(nproc)}

cmake --preset default
cmake --build --preset default -j "$jobs"
echo "test.sh: normal build done after ${SECONDS} s"

# The sanitizer build compiles at the lowest priority while the normal tests run: those spend
# most of their time waiting for servers and windows, and keep the processors whenever they
# need them.
asan_build=
if [ "${KESTRUM_SKIP_ASAN:-0}" != "1" ]; then
  cmake --preset asan
  nice -n 19 cmake --build --preset asan -j "$jobs" > build-asan/build.log 2>&1 &
  asan_build=$!
fi

tests_passed=1
ctest --preset default -j "$jobs" || tests_passed=0
echo "test.sh: normal tests done after ${SECONDS} s"

if [ -n "$asan_build" ]; then
  if ! wait "$asan_build"; then
    cat build-asan/build.log
    echo "The sanitizer build failed." >&2
    exit 1
  fi
  tail -n 1 build-asan/build.log
  echo "test.sh: sanitizer build done after ${SECONDS} s"
  [ "$tests_passed" = 1 ] || exit 1
  ctest --preset asan -j "$jobs"
  echo "test.sh: sanitizer tests done after ${SECONDS} s"
fi
[ "$tests_passed" = 1 ]
