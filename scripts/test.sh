#!/usr/bin/env bash
# Installs what is missing, checks the include layers, configures, builds and runs every test; then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there too
# (TW_SKIP_SANITIZE=1 skips that pass); then builds the test programs that run code on several
# threads with ThreadSanitizer and runs them (TW_SKIP_TSAN=1 skips that pass); then builds the
# libFuzzer targets with clang and runs each for a bounded number of inputs (TW_SKIP_FUZZ=1 skips
# that pass; the plain and sanitizer passes replay the fuzz corpora either way).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
# Debian's own interpreter first: a version-manager shim in front of python3 costs seconds on each of
# the many oracle runs.
export PATH="/usr/bin:/bin:$PATH"
# Every include points down the folder floors (platform, then the data folders, the engine, the
# component folders, the plug-in, the tools).
python3 scripts/check-layers.py
# Numbers go to text and back in the C locale whatever locale the host set: no printf, strtod or
# to_string of a floating value outside the few places allowed.
python3 scripts/check-locale.py
build=${TW_BUILD_DIR:-build}
# TW_BUILD_JOBS caps the parallel compiles (a shared machine); the default is every core. Half as
# many tests again run at once: many of them spend part of their time waiting on other processes
# (an X server, a host, a peer on a socket, an interpreter starting), and the suite holds at four
# times the cores.
jobs=${TW_BUILD_JOBS:-$(nproc)}
test_jobs=$((jobs + (jobs + 1) / 2))
# The tests run as on a fresh machine, whatever locale the caller has: each test program sets the
# environment the programs it starts need.
unset LANG LANGUAGE ${!LC_@}

# Prints how long the step just ended took, so a run's log gives each pass's build and test times.
step_start=$SECONDS
took() {
  echo "== $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

source scripts/build-flags.sh

# One compiler cache for every checkout. Paths inside the checkout are hashed relative to it and
# the objects hold no absolute path of it (see CMakeLists.txt), so a checkout in another folder
# finds what an earlier one compiled.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$top
export CCACHE_NOHASHDIR=1
# The test programs use a precompiled header (tests/CMakeLists.txt): the cache takes such compiles
# only when told that no date macro and no definition made on the command line changes the header.
export CCACHE_SLOPPINESS=pch_defines,time_macros

cmake -S . -B "$build" -G Ninja "${plain_args[@]}" ${TW_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
took "the plain build"
# The plain pass runs every program's tests in a shuffled order (GoogleTest reads these variables), so
# that a test that depends on what an earlier one left behind fails here; the seed is printed to
# repeat a failing order. The default seed is fixed, so that a run's verdict does not depend on the
# draw; TW_TEST_SEED=N tries another order.
seed=${TW_TEST_SEED:-14885}
echo "== tests in shuffled order, seed $seed (TW_TEST_SEED=$seed repeats it)"
# Every test gives the programs it starts a home of their own: the pass runs with a stand-in home
# that must stay empty, so a test that would read or write the user's settings and caches fails.
home=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-home-XXXXXX")
trap 'rm -rf "$home"' EXIT
(cd "$build" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
  GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$seed ctest --output-on-failure --no-label-summary -j "$test_jobs" --timeout 600)
if [ -n "$(ls -A "$home")" ]; then
  echo "== the tests wrote into the caller's home:" >&2
  find "$home" >&2
  exit 1
fi
took "the plain tests"

if [ "${TW_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B "$build-asan" -G Ninja "${sanitizer_args[@]}" -DTW_SANITIZE=ON -DTW_BUILD_BENCH=OFF
  cmake --build "$build-asan" -j "$jobs"
  took "the sanitizer build"
  # An instrumented process that ends with leaks a suppression matches (the drawing libraries'
  # caches) starts the sanitizer's symbolizer, which reads the debug information of every library
  # loaded; where the system's detached debug files are installed (libc6-dbg) that reading is most
  # of it, a fifth of a tool check's time. As root the tests run in a mount namespace of their own
  # where that folder is empty: frames of our code keep their files and lines, the C library's
  # their function names. Elsewhere they run as they are.
  nodebug=()
  if [ "$(id -u)" = 0 ] && [ -n "$(ls -A /usr/lib/debug 2>/dev/null)" ] && unshare --mount true 2>/dev/null; then
    echo "== the system's detached debug files are left out of the sanitizer tests' symbolizing"
    nodebug=(unshare --mount -- sh -c '{ mount -t tmpfs -o size=16k,mode=755 none /usr/lib/debug ||
      echo "== /usr/lib/debug stays in view"; }; exec "$@"' nodebug)
  fi
  (
    source scripts/sanitizer-env.sh
    cd "$build-asan" && "${nodebug[@]}" ctest --output-on-failure --no-label-summary -j "$test_jobs" --timeout 900
  )
  took "the sanitizer tests"
  # A CI machine's disk is shared: the instrumented tree (about 5 GB) goes once its tests pass.
  if [ "${CI:-}" = true ]; then rm -rf "$build-asan"; fi
fi

if [ "${TW_SKIP_TSAN:-0}" != 1 ]; then
  echo "== the tests that run threads, under ThreadSanitizer"
  cmake -S . -B "$build-tsan" -G Ninja "${sanitizer_args[@]}" -DTW_SANITIZE_THREAD=ON -DTW_BUILD_BENCH=OFF
  cmake --build "$build-tsan" -j "$jobs" --target tw_thread_tests
  took "the thread sanitizer build"
  # The thread sanitizer needs the fixed memory layout that address-space randomisation may
  # break on newer kernels, so its tests run without it.
  norandom=()
  if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
  (
    source scripts/sanitizer-env.sh
    cd "$build-tsan" && "${norandom[@]}" ctest --output-on-failure --no-label-summary -j "$test_jobs" --timeout 900 -L threads
  )
  took "the thread sanitizer tests"
  if [ "${CI:-}" = true ]; then rm -rf "$build-tsan"; fi
fi

if [ "${TW_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== every fuzz target for a bounded number of inputs (libFuzzer, clang)"
  # Corpus growth and crash files go to a temporary folder; the committed corpora stay as they are.
  fuzz_out=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-fuzz-XXXXXX")
  # A short pass needs no optimiser: unoptimised targets build in about two thirds of the time.
  TW_FUZZ_BUILD_DIR="$build-fuzz-quick" TW_FUZZ_FLAGS="-O0 -g0" TW_FUZZ_OUT="$fuzz_out" TW_FUZZ_JOBS="$jobs" \
    bash scripts/fuzz.sh --runs "${TW_FUZZ_RUNS:-5000}"
  rm -rf "$fuzz_out"
  took "the fuzz pass"
  if [ "${CI:-}" = true ]; then rm -rf "$build-fuzz-quick"; fi
fi
