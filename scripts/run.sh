#!/usr/bin/env bash
# Sets everything up and runs the saver full screen under Wine (64-bit; MIRUKIWA_BITS=32 for the
# 32-bit build). Extra arguments go to the saver (default /s), e.g. scripts/run.sh /c for the
# settings dialog. With a display (DISPLAY set) it runs there until a key or a mouse movement
# ends it. Without one it runs on a virtual display for a few seconds and leaves a screenshot
# in build/run/saver.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
bits=${MIRUKIWA_BITS:-64}
case $bits in 32) preset=mingw-i686 ;; *) preset=mingw-x86_64 ;; esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target Mirukiwa
source scripts/wine-env.sh
source scripts/display.sh
[ $# -gt 0 ] || set -- /s

# The saver keeps its settings beside itself: run a copy in a folder of its own.
mkdir -p build/run
cp "build/$preset/Mirukiwa.scr" build/run/Mirukiwa.scr

if [ -n "${DISPLAY:-}" ]; then
  scripts/wine-prefix.sh
  exec scripts/wine-run.sh build/run/Mirukiwa.scr "$@"
fi

mirukiwa_virtual_display
scripts/wine-prefix.sh
scripts/wine-run.sh build/run/Mirukiwa.scr "$@" &
saver=$!
sleep "${MIRUKIWA_RUN_SECONDS:-6}"
import -window root build/run/saver.png
kill "$saver" 2>/dev/null || true
"$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
echo "No display: the saver ran on a virtual one; screenshot in build/run/saver.png"
