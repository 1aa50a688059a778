#!/usr/bin/env bash
# Configures, builds and runs every test (CTest). The X11 tests start their own Xorg.
# Tests and benchmarks are always switched on, whatever an earlier configure of the same
# build folder chose, and a run in which CTest finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 12 ] && jobs=12
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"
# A test that fails is run once more: the real-server window tests depend on the window
# manager keeping pace, and under a loaded machine one of them can miss it once (see the
# README); a fault that is really there fails both runs.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" --timeout 300 --repeat until-pass:2
