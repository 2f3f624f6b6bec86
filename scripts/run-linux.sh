#!/usr/bin/env bash
# Sets everything up, builds the X11 hack and runs it in a window of its own (q or closing the
# window ends it). Extra arguments go to the hack, e.g. scripts/run-linux.sh --count 10.
# Without a display (DISPLAY unset) it runs on a virtual one for a few seconds
# (MIRUKIWA_RUN_SECONDS, 6) and leaves a screenshot in build/run-linux/mirukiwa.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target mirukiwa
hack=build/native/x11/mirukiwa

if [ -n "${DISPLAY:-}" ]; then
  exec "$hack" "$@"
fi

source scripts/display.sh
mirukiwa_start_display 800x600x24
trap mirukiwa_stop_display EXIT
"$hack" "$@" &
pid=$!
sleep "${MIRUKIWA_RUN_SECONDS:-6}"
mkdir -p build/run-linux
import -window root build/run-linux/mirukiwa.png
kill "$pid" 2>/dev/null || true
wait "$pid" || true
echo "No display: mirukiwa ran on a virtual one; screenshot in build/run-linux/mirukiwa.png"
