#!/usr/bin/env bash
# Builds the benchmarks (release build) and runs them; figures go to standard output.
#   tools/bench.sh [FILTER]   runs only benchmarks whose name matches the regular expression
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
filter=${1:-.}
for b in build/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_filter="$filter"
done
for s in bench/*.sh bench/program/*.sh bench/peers/*.sh; do
  [ -x "$s" ] || continue
  echo "== $(basename "$s")"
  "$s"
done
