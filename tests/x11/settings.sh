#!/usr/bin/env bash
# mirukiwa, the X11 hack, on the user's settings file, run as the test user on a virtual X
# server of its own (--root, under the test seam, so that the screen is the core's frame):
#   1. a file it cannot read (a folder in its place, no permission, NUL bytes, invalid UTF-8,
#      larger than 64 KiB, a link loop): one line on stderr, the default two UFOs on the
#      screen, and the config folder as it was (nothing made, written or touched);
#   2. a good file with Count=7: seven UFOs, in the core's frame of seven;
#   3. --count 3 beside that file: the command line wins, three UFOs.
# Captures are left in build/native/x11-settings/. Run as root, after the native build.
#
#   tests/x11/settings.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target mirukiwa wayland_capture_check >/dev/null
hack=$PWD/$build/x11/mirukiwa
check=$PWD/$build/tests/wayland/wayland_capture_check
out=$PWD/$build/x11-settings
rm -rf "$out"
mkdir -p "$out"
chmod 777 "$out"
source scripts/display.sh
# shellcheck source=scripts/test-user.sh
source scripts/test-user.sh
# shellcheck source=tests/linux/hostile-settings.sh
source tests/linux/hostile-settings.sh

running=
folders=()
cleanup() {
  [ -z "$running" ] || kill "$running" 2>/dev/null || true
  mirukiwa_stop_display
  rm -rf "${folders[@]}"
}
trap cleanup EXIT
fail() {
  echo "x11 settings test: $*" >&2
  exit 1
}

# shows NAME FOLDER COUNT [OPTION...]: runs the hack on the settings in FOLDER until it holds
# its second frame, and checks that the screen is the core's frame of COUNT UFOs.
shows() {
  local name=$1 folder=$2 count=$3 _
  shift 3
  spawn_as_test_user DISPLAY="$DISPLAY" XDG_CONFIG_HOME="$folder" "$hack" --root \
    --test-seed 13 --test-frames 2 "$@" >"$out/$name.out" 2>"$out/$name.err" &
  running=$!
  for _ in $(seq 100); do
    grep -q '^held' "$out/$name.out" && break
    sleep 0.05
  done
  grep -q '^held' "$out/$name.out" || fail "$name: no frame held: $(cat "$out/$name.err")"
  import -window root "$out/$name.png"
  convert "$out/$name.png" -alpha off "$out/$name.ppm"
  "$check" "$out/$name.ppm" "$count" 13 2 640 480 1 >"$out/$name.check" 2>&1 ||
    fail "$name: the screen is not the core's frame of $count UFOs: $(cat "$out/$name.check")"
  kill "$running"
  wait "$running" 2>/dev/null || true
  running=
}

mirukiwa_start_display 640x480x24
hostile_settings_table shows "x11 settings test"
good_settings_checks shows "x11 settings test"
