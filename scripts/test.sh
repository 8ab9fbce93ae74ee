#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test; then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there too
# (TW_SKIP_SANITIZE=1 skips that second pass).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
build=${TW_BUILD_DIR:-build}
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TW_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

if [ "${TW_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_SANITIZE=ON -DTW_BUILD_BENCH=OFF
  cmake --build "$build-asan" -j "$jobs"
  export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$build-asan" && ctest --output-on-failure -j "$jobs" --timeout 900)
fi
