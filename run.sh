#!/usr/bin/env bash
# Installs what is missing, builds the Release tree if needed, then runs ovik-cli with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps" >&2
build="$here/build/release"
log="$here/build/release-build.log"
mkdir -p "$here/build"
# Build output is shown only when the build fails, so the program's own output stays clean.
if ! { [[ -f "$build/build.ninja" ]] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVIK_TESTS=OFF; } >"$log" 2>&1 \
   || ! cmake --build "$build" --target ovik-cli >>"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (log: $log)" >&2
  exit 1
fi
exec "$build/bin/ovik-cli" "$@"
