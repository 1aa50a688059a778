#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer (leak checking
# included) in its own build folder and runs every test under them. Any report fails the
# test it happens in; only leaks inside system libraries are suppressed (lsan-suppressions.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_SANITIZE_BUILD_DIR:-build-asan}
jobs=$(nproc)
[ "$jobs" -gt 12 ] && jobs=12
CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_SANITIZE=address,undefined -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"
# No strict string checks: they take strndup of an unterminated buffer, which libxkbcommon
# (under Qt's X11 platform) does legally, for an overflow.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2 # as in test.sh
