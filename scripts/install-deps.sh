#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quorvel needs.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6dbus6 libgl-dev
  libx11-dev libxrandr-dev libxi-dev libxext-dev libxfixes-dev libxtst-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the sanitizer build and the fuzz targets: clang with its runtimes (libFuzzer included)
  clang libclang-rt-14-dev
  # Korean text in the panel
  fonts-noto-cjk
  # display servers for running and testing: Xvfb for screenshots,
  # Xorg with the dummy driver as a multi-display test bed, jwm as window manager
  xvfb xserver-xorg-core xserver-xorg-video-dummy jwm
  x11-xserver-utils x11-utils wmctrl xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
