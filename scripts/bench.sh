#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: the Google Benchmark table,
# a summary of every figure as time and as a ratio to its floor, then the
# command-line tool over 100 sample charts, the GIF export of a 10,000-row
# lead table, the inputs made to cost without end and the largest chart.
# Usage: scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=pan]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${JOBS:-$(nproc)}
build=build-bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVELLIN_BUILD_BENCH=ON -DTAVELLIN_BUILD_TESTS=OFF -DTAVELLIN_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target tavellin-bench tavellin-cli

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo
"$build/bench/tavellin-bench" --benchmark_out="$tmp/bench.json" --benchmark_out_format=json "$@"
echo
echo "Summary (ratio = time / floor measured in the same run):"
python3 bench/bench_table.py "$tmp/bench.json"

# ---- The command-line tool ----
cli="$build/cli/tavellin-cli"
cores=$(nproc)
charts=100
seeds=5

now() { echo "$EPOCHREALTIME"; }
# Seconds between two $EPOCHREALTIME stamps.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

echo
echo "Making $seeds A4 sample charts (JPEG and bitmap), $charts charts of each by link..."
mkdir -p "$tmp/seeds" "$tmp/jpg" "$tmp/bmp"
for s in $(seq 1 "$seeds"); do
  "$cli" sample "$tmp/seeds/seed-$s.jpg" --seed "$s" --strips 5 --jpeg
  "$cli" sample "$tmp/seeds/seed-$s.bmp" --seed "$s" --strips 5
done
for i in $(seq 1 "$charts"); do
  s=$(( (i - 1) % seeds + 1 ))
  name=$(printf "chart-%03d" "$i")
  ln -s "$tmp/seeds/seed-$s.jpg" "$tmp/jpg/$name.jpg"
  ln -s "$tmp/seeds/seed-$s.bmp" "$tmp/bmp/$name.bmp"
done

rows=()
for kind in jpg bmp; do
  for n in 1 "$cores"; do
    out="$tmp/out-$kind-$n"
    mkdir -p "$out"
    start=$(now)
    "$cli" digitize "$tmp/$kind"/*."$kind" --output-dir "$out" --jobs "$n" --quiet
    end=$(now)
    secs=$(elapsed "$start" "$end")
    rate=$(awk -v c="$charts" -v t="$secs" 'BEGIN { printf "%.1f", c / t }')
    rows+=("digitize $kind --jobs $n|$charts charts|$secs s|$rate charts/s|")
    rm -rf "$out"
  done
done

python3 - "$tmp/table.txt" <<'PY'
import math, sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(10000):
        f.write("\t".join("%.15g" % (0.5 + 0.45 * math.sin(i * 0.013 + k * 0.7)) for k in range(6)) + "\r\n")
PY
start=$(now)
"$cli" animate "$tmp/table.txt" --output "$tmp/table.gif" --size 400x300 --decimal-separator .
end=$(now)
secs=$(elapsed "$start" "$end")
verdict=$(awk -v t="$secs" 'BEGIN { print (t < 2 ? "ok" : "MISSED") }')
size=$(( $(stat -c %s "$tmp/table.gif") / 1024 ))
rows+=("animate 10,000 rows 400x300|$size KiB GIF|$secs s|< 2 s|$verdict")

# ---- Inputs made to cost without end, and the largest chart ----
# Each must end within 10 s and 1.5 GiB of peak memory with --jobs 1 (the
# 12-lead extract within 1 GiB); the endless animation is stopped after 5 s,
# its memory the figure that counts.
mkdir -p "$tmp/crafted"
python3 bench/crafted_inputs.py "$tmp/crafted"
"$cli" sample "$tmp/a3.bmp" --width 9921 --height 7016
# A 12-lead record on a sheet about A3 wide at 600 dpi (10039 x 6756): the
# largest chart users hold, whose grid is read on a finer map than a page's.
"$cli" sample "$tmp/a3-12lead.png" --png --layout 3x4+1 --dpi 600 --speed 40 --gain 16
printf '0.1\t0.2\t0.3\t0.4\t0.5\t0.6\n0.6\t0.5\t0.4\t0.3\t0.2\t0.1\n' > "$tmp/two-rows.txt"
bounded() { # label, command...
  local label=$1; shift
  local status=0
  /usr/bin/time -f "%e %M" -o "$tmp/time.txt" "$@" >/dev/null 2>"$tmp/err.txt" || status=$?
  read -r secs kb < <(tail -1 "$tmp/time.txt")
  local mib=$(( kb / 1024 ))
  local limit=${MIB_LIMIT:-1536}
  local verdict=$(awk -v t="$secs" -v m="$mib" -v l="$limit" 'BEGIN { print (t < 10 && m < l ? "ok" : "MISSED") }')
  rows+=("$label|exit $status|$secs s|$mib MiB peak|$verdict")
}
c="$tmp/crafted"
bounded "RLE bitmap 1 x 268,435,456" "$cli" digitize "$c/rle-1x268435456.bmp" --jobs 1
bounded "RLE bitmap 300,000,000 x 1" "$cli" digitize "$c/rle-300000000x1.bmp" --jobs 1
bounded "JPEG 9200x9200, 883 scans" "$cli" digitize "$c/progressive-9200x9200-883-scans.jpg" --jobs 1
bounded "digitize /dev/zero" "$cli" digitize /dev/zero --jobs 1
bounded "leads /dev/zero" "$cli" leads /dev/zero
bounded "leads, a 100 MB field" "$cli" leads "$c/field-100MB.txt"
bounded "leads, a 16 MiB field" "$cli" leads "$c/field-16MB.txt"
bounded "animate --size 65535x65535" "$cli" animate "$tmp/two-rows.txt" --size 65535x65535 --output "$tmp/a.gif"
bounded "animate --frames 2^31-1, 5 s" timeout 5 "$cli" animate "$tmp/two-rows.txt" --frames 2147483647 --output /dev/null
bounded "A3 600 dpi, the whole road" "$cli" digitize "$tmp/a3.bmp" --jobs 1 --output "$tmp/a3.txt" --picture "$tmp/a3-out.bmp"
MIB_LIMIT=1024 bounded "A3 600 dpi 12-lead, extract" "$cli" extract "$tmp/a3-12lead.png" --jobs 1 --output "$tmp/a3.csv"

echo
echo "tavellin-cli ($cores cores):"
printf '%s\n' "${rows[@]}" | awk -F'|' '{ printf "  %-32s %-14s %-10s %-16s %s\n", $1, $2, $3, $4, $5 }'
