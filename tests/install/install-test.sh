#!/usr/bin/env bash
# `cmake --install` into a fresh prefix whose path holds a space: the program, its menu
# entry (valid by desktop-file-validate when that is installed) and its icon at every
# size land where the desktop looks for them, and the installed program runs.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d /tmp/quorvel-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/my prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
expect() { [ -e "$prefix/$1" ] || { echo "missing: $1" >&2; failed=1; }; }
expect bin/quorvel
expect share/applications/quorvel.desktop
for size in 16 22 24 32 48 64 128 256; do
  expect "share/icons/hicolor/${size}x${size}/apps/quorvel.png"
done
[ -x "$prefix/bin/quorvel" ] || { echo "bin/quorvel is not executable" >&2; failed=1; }

entry="$prefix/share/applications/quorvel.desktop"
grep -qx 'Exec=quorvel' "$entry" || { echo "the entry does not start quorvel" >&2; failed=1; }
grep -qx 'Icon=quorvel' "$entry" || { echo "the entry does not name the icon" >&2; failed=1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" || failed=1
else
  echo "desktop-file-validate is missing (desktop-file-utils); the entry is not validated"
fi

version=$("$prefix/bin/quorvel" --version) || failed=1
[ "${version%% *}" = "quorvel" ] || { echo "the installed program answered '$version'" >&2; failed=1; }
exit "$failed"
