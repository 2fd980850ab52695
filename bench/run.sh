#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; extra arguments go to Google Benchmark
# (e.g. --benchmark_filter=Flatten). Not part of CI.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps" >&2
build="$here/build/bench"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVIK_TESTS=OFF -DOVIK_BENCH=ON >&2
fi
cmake --build "$build" --target ovik-bench >&2
exec "$build/bin/ovik-bench" "$@"
