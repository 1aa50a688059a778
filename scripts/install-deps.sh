#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quorvel needs.
# Safe to run again: apt-get skips what is already installed, and the test locale is
# generated only when it is missing.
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
  # Korean text in the panel, and Qt's own texts (dialogs, context menus) in Korean
  fonts-noto-cjk qt6-translations-l10n
  # checks the installed desktop entry
  desktop-file-utils
  # display servers for running and testing: Xvfb for screenshots,
  # Xorg with the dummy driver as a multi-display test bed, jwm as window manager
  xvfb xserver-xorg-core xserver-xorg-video-dummy jwm
  x11-xserver-utils x11-utils wmctrl xdotool imagemagick
  # a compositing manager, for the test of the rounded windows' shape
  xcompmgr
  # a locale with a decimal comma, for the test that texts never follow the process locale
  locales
)

# The test locale: uncommented in /etc/locale.gen and generated once.
test_locale="de_DE.UTF-8"
ensure_locale() {
  locale -a 2>/dev/null | grep -qix "de_DE.utf-\?8" && return 0
  $SUDO sed -i "s/^# *\($test_locale UTF-8\)/\1/" /etc/locale.gen
  grep -qx "$test_locale UTF-8" /etc/locale.gen || echo "$test_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
  locale -a 2>/dev/null | grep -qix "de_DE.utf-\?8" || { echo "install-deps: could not generate $test_locale" >&2; exit 1; }
  echo "install-deps: generated the $test_locale locale"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
ensure_locale
