#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# the normal build, a short run of the fuzz targets (their corpus replayed
# first), and the same tests under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang libclang-rt-14-dev
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the fuzz targets: corpus replay and a short fuzz of each"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} scripts/fuzz.sh

echo "== the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/sanitize.sh
