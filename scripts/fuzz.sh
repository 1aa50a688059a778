#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for SECONDS seconds, starting from its seeds and its
# regressions; new interesting inputs go to build-fuzz/corpus/NAME (not the repository).
# A crash, a time-out over 1 s or an input needing more than 256 MB stops the run and
# leaves the input in build-fuzz/artifacts/NAME/ (never in the working folder). An input
# that fails again when run on its own is a real finding: it is copied into
# fuzz/regressions/NAME/ as found-KIND-HASH; rename it to say what failed, and fix the fault.
#   scripts/fuzz.sh NAME SECONDS [libFuzzer options...]     e.g. scripts/fuzz.sh property_list 600
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 NAME SECONDS [libFuzzer options...]; targets: $(cd fuzz && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
fi
name=$1 seconds=$2
shift 2
[ -f "fuzz/$name.cpp" ] || { echo "fuzz.sh: no target fuzz/$name.cpp" >&2; exit 2; }
build=${QUORVEL_FUZZ_BUILD_DIR:-build-fuzz}
# Several targets may be started at once: one configures and builds at a time.
mkdir -p "$build"
exec 9>"$build/.fuzz-build.lock"
flock 9
CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${QUORVEL_FUZZ_JOBS:-8}" --target "fuzz_$name"
flock -u 9
exec 9>&-
corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
mkdir -p "$corpus" "$artifacts" fuzz/regressions/"$name"
# ASan keeps freed memory in a quarantine of 256 MB by default, which alone would pass the
# memory limit: a small one keeps the measure about the program itself.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Fork mode runs the inputs in a series of short-lived child processes, so memory the
# allocator keeps after freeing it does not pile up across millions of inputs and the memory
# limit measures one input at a time; the first crash, time-out or excess stops the run.
started=$(mktemp "$build/.fuzz-started.XXXXXX")
trap 'rm -f "$started"' EXIT
status=0
"$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=256 \
  -fork=1 -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" \
  "$corpus" "fuzz/corpus/$name" "fuzz/regressions/$name" || status=$?
[ "$status" -eq 0 ] && exit 0

# Each new input is run once more on its own, with the limits of the run; only one that
# fails again goes into the regressions.
for found in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -f "$found" ] && [ "$found" -nt "$started" ] || continue
  if "$build/fuzz/fuzz_$name" -timeout=1 -rss_limit_mb=256 "$found" >/dev/null 2>&1; then
    echo "fuzz.sh: $found does not fail on its own; not kept" >&2
    continue
  fi
  kept="fuzz/regressions/$name/found-$(basename "$found")"
  cp "$found" "$kept"
  echo "fuzz.sh: kept $kept" >&2
done
exit "$status"
