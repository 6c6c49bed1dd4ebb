#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# the normal build, a short run of the fuzz targets (their corpus replayed
# first), and the same tests under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang
# The fuzzer's runtime of the clang that is installed.
scripts/deps.sh "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

# The normal build, a warning an error here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
scripts/check.sh

echo "== the fuzz targets: corpus replay and a short fuzz of each"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} scripts/fuzz.sh

echo "== the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/sanitize.sh
