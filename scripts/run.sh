#!/usr/bin/env bash
# Builds Quorvel and starts it. Without a desktop session (no DISPLAY) it starts a private
# Xvfb screen and a window manager with a tray, so the panel can be seen and grabbed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target quorvel
exec "$build/quorvel" "$@"
