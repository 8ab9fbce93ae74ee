#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each one, starting from its committed seed and regression corpora.
#
#   scripts/fuzz.sh [SECONDS]      run every target for SECONDS (default 180) each
#   scripts/fuzz.sh --runs N       run every target for N inputs each, at most TW_FUZZ_RUN_CAP
#                                  seconds (the bounded pass of test.sh)
#
# New corpus entries and crash files go to $TW_FUZZ_OUT/NAME/{corpus,artifacts} (default
# /tmp/tarnwick-fuzz), never into the tree; copy a crash input into fuzz/regress/NAME once its fault
# is fixed. Settings: TW_FUZZ_TARGETS (names to run, default all), TW_FUZZ_JOBS (targets run at
# once, default 1), TW_FUZZ_BUILD_DIR (default build-fuzz), TW_FUZZ_FLAGS (compiler flags, default
# "-O1 -g1"), TW_FUZZ_NO_BUILD=1 (use the existing build), TW_FUZZ_TIMEOUT (seconds before an input counts as a hang, default 2: an input under
# 64 KiB that takes over a second in a plain build takes about twice that instrumented),
# TW_FUZZ_MALLOC_LIMIT_MB (largest single allocation allowed, default 512).
# Exits non-zero when any target reports a fault; the report is in $TW_FUZZ_OUT/NAME/log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

seconds=180
runs=""
case "${1:-}" in
  --runs) runs=${2:?"--runs needs a count"} ;;
  "") ;;
  *) seconds=$1 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2; }
[[ -z "$runs" || "$runs" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: --runs needs a whole number" >&2; exit 2; }

build=${TW_FUZZ_BUILD_DIR:-build-fuzz}
out=${TW_FUZZ_OUT:-/tmp/tarnwick-fuzz}
jobs=${TW_FUZZ_JOBS:-1}
timeout_s=${TW_FUZZ_TIMEOUT:-2}
malloc_mb=${TW_FUZZ_MALLOC_LIMIT_MB:-512}

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$top
export CCACHE_NOHASHDIR=1
if [ "${TW_FUZZ_NO_BUILD:-0}" != 1 ]; then
  flags=${TW_FUZZ_FLAGS:-"-O1 -g1"}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
  cmake --build "$build" -j "${TW_BUILD_JOBS:-$(nproc)}" --target tw_fuzz
fi

if [ -n "${TW_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$TW_FUZZ_TARGETS"
else
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
fi

mkdir -p "$out"
# The readers may look at settings and data folders: give them a private home.
mkdir -p "$out/home" "$out/data" "$out/config" "$out/cache"
export HOME="$out/home" XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" XDG_CACHE_HOME="$out/cache"
# The caller's own sanitizer options come last, so they win.
caller_asan=${ASAN_OPTIONS:-} caller_ubsan=${UBSAN_OPTIONS:-}
source scripts/sanitizer-env.sh
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=1:allocator_may_return_null=0${caller_asan:+:$caller_asan}"
export UBSAN_OPTIONS="$UBSAN_OPTIONS${caller_ubsan:+:$caller_ubsan}"

run_one() {
  local name=$1
  local dir="$out/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local args=(-max_len=65536 -timeout="$timeout_s" -malloc_limit_mb="$malloc_mb" -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix="$dir/artifacts/")
  # A bounded pass also stops each target after TW_FUZZ_RUN_CAP seconds (default 8), so that a slow
  # reader cannot stretch the pass beyond its budget.
  # Bounded runs (the test pass) start from a fixed seed, so a run repeats the same inputs.
  if [ -n "$runs" ]; then args+=(-runs="$runs" -max_total_time="${TW_FUZZ_RUN_CAP:-8}" -seed="${TW_FUZZ_SEED:-1}"); else args+=(-max_total_time="$seconds"); fi
  [ -f "fuzz/dict/$name.dict" ] && args+=(-dict="fuzz/dict/$name.dict")
  local corpora=("$dir/corpus")
  for folder in "fuzz/corpus/$name" "fuzz/regress/$name"; do
    [ -d "$folder" ] && corpora+=("$folder")
  done
  local start=$SECONDS rc=0
  "$build/fuzz/fuzz_$name" "${args[@]}" "${corpora[@]}" >"$dir/log" 2>&1 || rc=$?
  local done_runs
  done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || echo "?")
  local size
  size=$(find "$dir/corpus" "${corpora[@]:1}" -type f | wc -l)
  if [ "$rc" = 0 ]; then
    printf 'fuzz: %-16s clean   %10s runs %6ss  %5s corpus files\n' "$name" "$done_runs" "$((SECONDS - start))" "$size"
  else
    printf 'fuzz: %-16s FAULT   (exit %s) see %s/log and %s/artifacts\n' "$name" "$rc" "$dir" "$dir"
    grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$dir/log" | sed 's/^/fuzz:     /' || true
  fi
  echo "$rc" >"$dir/rc"
}

failed=0
started=()
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "fuzz: no program for target $name in $build" >&2
    failed=1
    continue
  fi
  rm -f "$out/$name/rc"
  run_one "$name" &
  started+=("$name")
  # At most $jobs targets at once.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
for name in "${started[@]}"; do
  [ "$(cat "$out/$name/rc" 2>/dev/null)" = 0 ] || failed=1
done
exit "$failed"
