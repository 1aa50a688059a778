#!/usr/bin/env bash
# Configures, builds and runs every test (CTest). The X11 tests start their own Xorg.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 12 ] && jobs=12
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
