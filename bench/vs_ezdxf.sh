#!/usr/bin/env bash
# Opening and saving the big generated drawing (1,000,000 lines and circles, R2018) with ovik-cli
# and with ezdxf (python3-ezdxf) side by side, in one run: seconds, MB/s, peak resident memory
# and ovik's speed-up over ezdxf; then converting the same number of lines and circles in a
# drawing ezdxf made itself. Not part of CI.
#
#   bench/vs_ezdxf.sh [ENTITIES] [WORKDIR]
#
# OVIK_CLI names the ovik-cli to run (default: build/release/bin/ovik-cli). ezdxf takes about
# half a minute per step on the full drawing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
n="${1:-1000000}"
work="${2:-$(mktemp -d /tmp/ovik-vs-ezdxf.XXXXXX)}"
cli="${OVIK_CLI:-$here/build/release/bin/ovik-cli}"
py=/usr/bin/python3
export LC_ALL=C LANG=C
mkdir -p "$work"

[[ -x "$cli" ]] || { echo "no ovik-cli at $cli (build it first)" >&2; exit 1; }
"$py" -c 'import ezdxf' || { echo "python3-ezdxf is not installed" >&2; exit 1; }

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   entities: $n   in: $work"

# The drawing: a minimal file of lines and circles, made a complete R2018 drawing by a save.
"$here/bench/make_big_dxf.py" "$work/min.dxf" "$n"
"$cli" convert "$work/min.dxf" "$work/big.dxf" >/dev/null 2>&1
"$cli" run "$work/big.dxf" --cmd "saveas {\"path\":\"$work/big-bin.dxf\",\"binary\":true}" >/dev/null
rm -f "$work/min.dxf"
# The same number of lines and circles in a drawing ezdxf made (about a minute), whose objects and
# classes Ovik keeps and merges back.
[[ -f "$work/ezdxf-made.dxf" ]] || "$py" "$here/bench/make_ezdxf_dxf.py" "$work/ezdxf-made.dxf" "$n"

# Runs a command under /usr/bin/time; prints "seconds peak_MB".
measure() {
  local log="$work/time.log"
  /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null 2>>"$work/stderr.log"
  awk '{printf "%s %.0f\n", $1, $2/1024}' "$log"
}
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN{printf "%.0f", b/1e6}'; }

declare -A secs peak
run() {  # name, command...
  local name="$1"; shift
  read -r s m < <(measure "$@")
  secs[$name]=$s; peak[$name]=$m
  echo "  $name: $s s, peak $m MB" >&2  # as it goes: a long run cut short keeps what it measured
}

run ovik_info "$cli" info "$work/big.dxf"
run ovik_info_bin "$cli" info "$work/big-bin.dxf"
run ovik_convert "$cli" convert "$work/big.dxf" "$work/ovik-out.dxf"
run ovik_save "$cli" run "$work/big.dxf" --save "$work/ovik-save.dxf"
run ovik_convert_bin "$cli" run "$work/big-bin.dxf" --cmd "saveas {\"path\":\"$work/ovik-out-bin.dxf\",\"binary\":true}"
run ovik_convert_ez "$cli" convert "$work/ezdxf-made.dxf" "$work/ovik-out-ez.dxf"

# ezdxf: the read alone, and a read followed by a save (its save time measured inside).
run ezdxf_read "$py" -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' "$work/big.dxf"
ez_save_log="$work/ezdxf-save.txt"
run ezdxf_convert "$py" -c '
import sys, time, ezdxf
d = ezdxf.readfile(sys.argv[1])
t = time.perf_counter(); d.saveas(sys.argv[2]); print(time.perf_counter() - t, file=open(sys.argv[3], "w"))
' "$work/big.dxf" "$work/ezdxf-out.dxf" "$ez_save_log"
ez_save=$(cat "$ez_save_log")
run ezdxf_convert_ez "$py" -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])' \
  "$work/ezdxf-made.dxf" "$work/ezdxf-out-ez.dxf"

size=$(mb "$work/big.dxf"); size_bin=$(mb "$work/big-bin.dxf"); size_ez=$(mb "$work/ezdxf-made.dxf")
printf '\n%-34s %9s %9s %9s\n' step seconds MB/s peak_MB
row() { awk -v n="$1" -v s="$2" -v mb="$3" -v p="$4" 'BEGIN{printf "%-34s %9.2f %9.0f %9s\n", n, s, mb/(s>0?s:0.001), p}'; }
row "ovik info (text, $size MB)" "${secs[ovik_info]}" "$size" "${peak[ovik_info]}"
row "ovik info (binary, $size_bin MB)" "${secs[ovik_info_bin]}" "$size_bin" "${peak[ovik_info_bin]}"
row "ovik convert text->text" "${secs[ovik_convert]}" "$size" "${peak[ovik_convert]}"
row "ovik run --save text->text" "${secs[ovik_save]}" "$size" "${peak[ovik_save]}"
row "ovik convert binary->binary" "${secs[ovik_convert_bin]}" "$size_bin" "${peak[ovik_convert_bin]}"
row "ezdxf read (text)" "${secs[ezdxf_read]}" "$size" "${peak[ezdxf_read]}"
row "ezdxf read+save (text)" "${secs[ezdxf_convert]}" "$size" "${peak[ezdxf_convert]}"
row "ezdxf save alone" "$ez_save" "$size" "-"
row "ovik convert (ezdxf-made, $size_ez MB)" "${secs[ovik_convert_ez]}" "$size_ez" "${peak[ovik_convert_ez]}"
row "ezdxf read+save (ezdxf-made)" "${secs[ezdxf_convert_ez]}" "$size_ez" "${peak[ezdxf_convert_ez]}"
echo
awk -v a="${secs[ezdxf_read]}" -v b="${secs[ovik_info]}" 'BEGIN{printf "open:    ovik %.1fx faster than ezdxf\n", a/(b>0?b:0.001)}'
awk -v a="${secs[ezdxf_convert]}" -v b="${secs[ovik_convert]}" 'BEGIN{printf "convert: ovik %.1fx faster than ezdxf\n", a/(b>0?b:0.001)}'
awk -v a="${secs[ezdxf_convert_ez]}" -v b="${secs[ovik_convert_ez]}" 'BEGIN{printf "convert of the ezdxf-made drawing: ovik %.1fx faster than ezdxf\n", a/(b>0?b:0.001)}'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
