#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and UBSan), replays
# their corpus and kept crash inputs, then fuzzes every target at once for
# FUZZ_SECONDS (default 60) each. Exits non-zero on any finding; a fuzzer's
# crash input is left under build-fuzz/artifacts/<target>/ to be kept in
# fuzz/corpus/<target>/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
shared=${TAVELLIN_TESTDATA_DIR:-../shared/testdata}
# The targets and their shared seed files, from fuzz/seeds.txt.
targets=()
declare -A seeds=()
while read -r target files; do
  [[ -z $target || $target == \#* ]] && continue
  targets+=("$target")
  seeds[$target]=$files
done <fuzz/seeds.txt

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVELLIN_FUZZ=ON -DTAVELLIN_BUILD_APP=OFF -DTAVELLIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "${JOBS:-$(nproc)}"

export UBSAN_OPTIONS=print_stacktrace=1
failed=0

# The shared files join the fuzzer's own working corpus as seeds; they are
# never copied into the repository.
shared_inputs() {
  local t=$1 s
  [[ -d $shared ]] || return 0
  for s in ${seeds[$t]}; do
    if [[ -e $shared/$s ]]; then echo "$shared/$s"; fi
  done
}

for t in "${targets[@]}"; do
  work=$build/corpus/$t
  mkdir -p "$work" "$build/artifacts/$t"
  cp --no-preserve=mode fuzz/corpus/"$t"/* "$work"/
  for s in $(shared_inputs "$t"); do
    prefix=$(echo "${s#"$shared"/}" | tr '/' '-')
    if [[ -d $s ]]; then
      for f in "$s"/*; do cp --no-preserve=mode "$f" "$work/$prefix-$(basename "$f")"; done
    else
      cp --no-preserve=mode "$s" "$work/$prefix"
    fi
  done
  # shellcheck disable=SC2046
  if ! "$build/fuzz/fuzz_replay_$t" fuzz/corpus/"$t" $(shared_inputs "$t") >"$build/replay-$t.log" 2>&1; then
    echo "replay of $t failed:"; tail -n 40 "$build/replay-$t.log"; failed=1
  else
    tail -n 1 "$build/replay-$t.log" | sed "s/^/$t: /"
  fi
done
[[ $failed == 0 ]] || exit 1

# A few hundred bytes can make a picture at the pixel bound (1 GiB), which
# takes seconds to decode and turn under the sanitizers: the timeout leaves
# room for that and still catches a decoder that does not stop.
declare -A pids
for t in "${targets[@]}"; do
  "$build/fuzz/fuzz_$t" "$build/corpus/$t" -max_len=65536 -rss_limit_mb=4096 -timeout=30 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
    >"$build/fuzz-$t.log" 2>&1 &
  pids[$t]=$!
done
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "$t: $(grep -E '^#[0-9]+' "$build/fuzz-$t.log" | tail -n 1)"
  else
    echo "fuzzing $t found a fault:"; tail -n 60 "$build/fuzz-$t.log"
    ls "$build/artifacts/$t"; failed=1
  fi
done
exit $failed
