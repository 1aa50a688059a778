#!/usr/bin/env bash
# Builds Quorvel and starts it. Without a desktop session (no DISPLAY) it first starts a
# private Xvfb screen with the jwm window manager, whose tray holds Quorvel's icon, and
# runs Quorvel on the simulated desktop there; `import -display :N -window root shot.png`
# grabs the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_BUILD_DIR:-build}
# Only the program is built; the folder keeps whatever tests and benchmarks it was configured
# with, so scripts/test.sh in the same checkout still finds them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target quorvel

if [ -z "${DISPLAY:-}" ]; then
  n=70
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1440x900x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" "${jwm:-}" 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  jwm >/dev/null 2>&1 &
  jwm=$!
  sleep 1
  export QUORVEL_PLATFORM=${QUORVEL_PLATFORM:-sim}
  echo "quorvel: running on the private screen $DISPLAY (simulated desktop); Ctrl+C ends it"
fi
"$build/quorvel" "$@"
