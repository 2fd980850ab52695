#!/usr/bin/env bash
# Typed edits of a whole big drawing (1,000,000 lines and circles, R2018): `move all` and
# `erase all` at the command line, each with its selection and its undo step, beside the time to
# open the drawing alone. Prints seconds, peak resident memory and each edit's time over the
# open's. Not part of CI.
#
#   bench/edit_all.sh [ENTITIES] [WORKDIR]
#
# OVIK_CLI names the ovik-cli to run (default: build/release/bin/ovik-cli).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
n="${1:-1000000}"
work="${2:-$(mktemp -d /tmp/ovik-edit-all.XXXXXX)}"
cli="${OVIK_CLI:-$here/build/release/bin/ovik-cli}"
export LC_ALL=C LANG=C OVIK_LOCALE=en
mkdir -p "$work"

[[ -x "$cli" ]] || { echo "no ovik-cli at $cli (build it first)" >&2; exit 1; }
echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   entities: $n   in: $work"

if [[ ! -f "$work/big.dxf" ]]; then
  "$here/bench/make_big_dxf.py" "$work/min.dxf" "$n"
  "$cli" convert "$work/min.dxf" "$work/big.dxf" >/dev/null 2>&1
  rm -f "$work/min.dxf"
fi

# Runs a command under /usr/bin/time; prints "seconds peak_MB".
measure() {
  local log="$work/time.log"
  /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null 2>>"$work/stderr.log"
  awk '{printf "%s %.0f\n", $1, $2/1024}' "$log"
}

read -r open_s open_mb < <(measure "$cli" info "$work/big.dxf")
# Two blanks give an empty entry, which is Enter: the selection ends, then the points follow.
read -r move_s move_mb < <(measure "$cli" run "$work/big.dxf" --script 'move all  0,0 10,10')
read -r erase_s erase_mb < <(measure "$cli" run "$work/big.dxf" --script 'erase all\n\n')
read -r undo_s undo_mb < <(measure "$cli" run "$work/big.dxf" --script 'erase all\n\nu\n')

printf '\n%-36s %9s %9s %12s\n' step seconds peak_MB "x open"
row() { awk -v n="$1" -v s="$2" -v p="$3" -v o="$open_s" 'BEGIN{printf "%-36s %9.2f %9s %12.2f\n", n, s, p, s/(o>0?o:0.001)}'; }
row "open (info)" "$open_s" "$open_mb"
row "open, move all, one undo step" "$move_s" "$move_mb"
row "open, erase all" "$erase_s" "$erase_mb"
row "open, erase all, undo" "$undo_s" "$undo_mb"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
