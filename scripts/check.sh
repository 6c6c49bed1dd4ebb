#!/usr/bin/env bash
# The everyday check: builds the normal build and runs its tests headless,
# seconds once built. No fuzzing and no sanitizers: scripts/test.sh runs
# those too. Arguments go to ctest (e.g. -R Filtration).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs=${JOBS:-$(nproc)}

[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
