#!/usr/bin/env bash
# Every screen, end to end, for the 32-bit and the 64-bit Mirukiwa.scr under Wine, each case in
# a throwaway Wine prefix and on an X display of its own:
#  - two monitors side by side (1280 x 1024 and 1024 x 768, Xinerama through a nested X server):
#    one saver window covers the whole 2304 x 1024 virtual screen, the flock is seen on both
#    monitors and a key ends it with exit code 0;
#  - a screen at 200 % (LogPixels 192): the window covers the screen and every pixel of the
#    picture is part of a 2 x 2 block, so the frame is drawn at half size and enlarged crisply;
#  - a screen at 200 % whose size does not divide by 2 (1921 x 1081): the frame reaches the last
#    column and row, with no strip of the window's own colour there;
#  - a monitor switched off and on again: the end-to-end test program's Screens tests;
#  - a change of resolution while the saver runs (a nested X server that can change its size,
#    1280 x 1024 to the next larger of its modes, its root in a colour of its own): the
#    end-to-end test that changes the mode as a program does, and finds the new screen covered
#    whole by the saver.
# Captures stay in build/screens for a look; the prefixes are removed at the end. Environment:
# MIRUKIWA_SCREENS_BUILDS, the build folders to test, "build/mingw-i686 build/mingw-x86_64" by
# default.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD
work=$root/build/screens
builds=(${MIRUKIWA_SCREENS_BUILDS:-build/mingw-i686 build/mingw-x86_64})
source scripts/wine-env.sh
source scripts/display.sh

failures=()
fail() {
  echo "FAIL: $*"
  failures+=("$*")
}
pass() { echo "ok: $*"; }

# --- Displays and prefixes, all of them ours and ended by their own PIDs ---------------------

servers=()
prefixes=()
cleanup() {
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  done
  # The nested servers first: each one is a client of an Xvfb.
  for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
    kill "${servers[$i]}" 2>/dev/null || true
    wait "${servers[$i]}" 2>/dev/null || true
  done
  # The prefixes are throwaway; the captures and logs beside them stay.
  rm -rf "${prefixes[@]}" "$work/base"
}
trap cleanup EXIT

# start_xvfb SIZE: starts an Xvfb and sets `display` to its name.
start_xvfb() {
  mirukiwa_x_server Xvfb -screen 0 "$1x24" -nolisten tcp
  servers+=("$MIRUKIWA_X_PID")
  display=$MIRUKIWA_X_DISPLAY
}
# start_resizable PARENT SIZE: a nested server on PARENT whose size RandR can change among its
# modes; its root in a colour that no saver frame has, so that an uncovered strip shows.
start_resizable() {
  DISPLAY=$1 MIRUKIWA_X_LOG=$work/xephyr-resizable.log \
    mirukiwa_x_server Xephyr -screen "$2" -resizeable -nolisten tcp -noreset
  servers+=("$MIRUKIWA_X_PID")
  display=$MIRUKIWA_X_DISPLAY
  DISPLAY=$display xsetroot -solid '#336699'
}
# start_xephyr PARENT SCREEN...: a nested server on PARENT with one Xinerama head per screen.
start_xephyr() {
  local parent=$1 screens=()
  shift
  for screen in "$@"; do screens+=(-screen "$screen"); done
  DISPLAY=$parent MIRUKIWA_X_LOG=$work/xephyr.log \
    mirukiwa_x_server Xephyr +xinerama "${screens[@]}" -nolisten tcp -noreset
  servers+=("$MIRUKIWA_X_PID")
  display=$MIRUKIWA_X_DISPLAY
}

# new_prefix NAME: a copy of the freshly made base prefix; sets `prefix`.
new_prefix() {
  prefix=$work/$1
  rm -rf "$prefix"
  mirukiwa_copy_prefix "$work/base" "$prefix"
  prefixes+=("$prefix")
}
# set_registry PREFIX DISPLAY KEY NAME TYPE DATA: on the display that the prefix's case uses,
# and returns once the prefix's wine server has ended. The server and the desktop process that
# the tool starts outlive it for a while; a saver started then would share that desktop, with
# the screen that it saw and the settings that it read before this one.
set_registry() {
  WINEPREFIX=$1 DISPLAY=$2 "$MIRUKIWA_WINE64" reg add "$3" /v "$4" /t "$5" /d "$6" /f \
    >/dev/null 2>&1
  WINEPREFIX=$1 "$MIRUKIWA_WINESERVER" -w
}

# --- The saver --------------------------------------------------------------------------------

# start_saver PREFIX DISPLAY SCR NAME: runs a copy of SCR in a folder of its own with /s, ten
# craft at the shortest interval, so that every monitor soon shows movement; sets `saver`.
start_saver() {
  local folder=$work/run-$4
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$3" "$folder/Mirukiwa.scr"
  printf '[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=50\r\n' >"$folder/Mirukiwa.ini"
  (cd "$folder" && WINEPREFIX=$1 DISPLAY=$2 exec "$(mirukiwa_loader Mirukiwa.scr)" Mirukiwa.scr /s </dev/null \
    >"$folder/wine.log" 2>&1) &
  saver=$!
}
# The saver's viewable top-level X windows on DISPLAY, one "WxH+X+Y" line each. Wine names
# their class after the program's file, in lower case.
saver_windows() {
  local id
  for id in $(DISPLAY=$1 xwininfo -root -children | awk 'tolower($0) ~ /\("mirukiwa\.scr" / {print $1}'); do
    DISPLAY=$1 xwininfo -id "$id" | awk '
      /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
      /Width:/ {w = $NF} /Height:/ {h = $NF} /Map State: IsViewable/ {v = 1}
      END {if (v) printf "%sx%s+%s+%s\n", w, h, x, y}'
  done
}
# wait_for_window DISPLAY GEOMETRY: waits until a saver window of that geometry shows.
wait_for_window() {
  local _
  for _ in $(seq 100); do
    saver_windows "$1" | grep -qx "$2" && return 0
    sleep 0.1
  done
  return 1
}
# end_saver DISPLAY LABEL: a key press must end the saver with exit code 0.
end_saver() {
  local code
  if ! DISPLAY=$1 mirukiwa_key_ends "$saver"; then
    fail "$2: the saver still runs 5 s after a key press"
    kill "$saver" 2>/dev/null || true
    wait "$saver" 2>/dev/null || true
    return
  fi
  if wait "$saver"; then code=0; else code=$?; fi
  if [ "$code" -eq 0 ]; then pass "$2: a key ends it with exit code 0"; else
    fail "$2: a key ends it with exit code $code"
  fi
}

# --- Pixels -----------------------------------------------------------------------------------

capture() { DISPLAY=$1 import -window root "$2"; }
area_hash() { convert "$1" -crop "$2" +repage -format '%#' info:; }
# The most frequent colour of an area: the background.
area_background() {
  convert "$1" -crop "$2" +repage -format %c histogram:info:- | sort -rn | head -n 1 |
    grep -o '#[0-9A-F]\{6\}'
}
# Pixels that differ from the picture shrunk by keeping one pixel of every 2 x 2 block and
# enlarged again: 0 when every pixel belongs to an aligned 2 x 2 block of one colour.
off_block_pixels() {
  convert "$1" -sample 50% -sample 200% "$1.blocks.png"
  compare -metric AE "$1" "$1.blocks.png" null: 2>&1 || true
}

# --- The cases --------------------------------------------------------------------------------

two_monitors() {  # two_monitors SCR LABEL
  local scr=$1 label="$2, two monitors" left=1280x1024+0+0 right=1024x768+1280+0
  start_saver "$two_prefix" "$two_display" "$scr" "$2-two"
  if ! wait_for_window "$two_display" 2304x1024+0+0; then
    fail "$label: no saver window covers the virtual screen 2304x1024+0+0; its windows:" \
      "$(saver_windows "$two_display" | tr '\n' ' ')"
    end_saver "$two_display" "$label"
    return
  fi
  local count
  count=$(saver_windows "$two_display" | wc -l)
  if [ "$count" -eq 1 ]; then pass "$label: one window covers 2304x1024+0+0"; else
    fail "$label: $count windows show: $(saver_windows "$two_display" | tr '\n' ' ')"
  fi
  # Movement on each monitor: some capture within four seconds differs from the first there.
  local first=$work/$2-two-first.png shot=$work/$2-two-later.png
  sleep 0.6
  capture "$two_display" "$first"
  local moved_left="" moved_right="" _
  for _ in $(seq 8); do
    sleep 0.5
    capture "$two_display" "$shot"
    [ "$(area_hash "$shot" "$left")" != "$(area_hash "$first" "$left")" ] && moved_left=1
    [ "$(area_hash "$shot" "$right")" != "$(area_hash "$first" "$right")" ] && moved_right=1
    [ -n "$moved_left" ] && [ -n "$moved_right" ] && break
  done
  if [ -n "$moved_left" ]; then pass "$label: the left monitor shows movement"; else
    fail "$label: the left monitor's picture stays still"
  fi
  if [ -n "$moved_right" ]; then pass "$label: the right monitor shows movement"; else
    fail "$label: the right monitor's picture stays still"
  fi
  # One picture over both: the same background on each monitor.
  local back_left back_right
  back_left=$(area_background "$shot" "$left")
  back_right=$(area_background "$shot" "$right")
  if [ "$back_left" = "$back_right" ]; then
    pass "$label: one background $back_left on both monitors"
  else
    fail "$label: background $back_left on the left monitor, $back_right on the right"
  fi
  # At 96 dpi the sprites' single pixels show: the block check below can tell.
  if [ "$(off_block_pixels "$shot")" = 0 ]; then
    fail "$label: the 96-dpi picture passes the 2 x 2 block check, which then proves nothing"
  fi
  end_saver "$two_display" "$label"
}

raised_dpi() {  # raised_dpi SCR LABEL
  local scr=$1 label="$2, 200 %"
  start_saver "$dpi_prefix" "$dpi_display" "$scr" "$2-dpi"
  if ! wait_for_window "$dpi_display" 1920x1080+0+0; then
    fail "$label: no saver window covers the screen 1920x1080+0+0; its windows:" \
      "$(saver_windows "$dpi_display" | tr '\n' ' ')"
    end_saver "$dpi_display" "$label"
    return
  fi
  pass "$label: the window covers 1920x1080+0+0"
  local shot=$work/$2-dpi.png
  sleep 1
  capture "$dpi_display" "$shot"
  local colours off
  colours=$(convert "$shot" -format %k info:)
  off=$(off_block_pixels "$shot")
  if [ "$colours" -lt 3 ]; then
    fail "$label: only $colours colours on the screen, no craft to look at"
  elif [ "$off" = 0 ]; then
    pass "$label: every pixel is part of a 2 x 2 block ($colours colours)"
  else
    fail "$label: $off pixels are not part of an aligned 2 x 2 block (see $shot)"
  fi
  end_saver "$dpi_display" "$label"
}

odd_size() {  # odd_size SCR LABEL
  local scr=$1 label="$2, 200 % at an odd size" screen=1921x1081
  start_saver "$odd_prefix" "$odd_display" "$scr" "$2-odd"
  if ! wait_for_window "$odd_display" "$screen+0+0"; then
    fail "$label: no saver window covers the screen $screen+0+0; its windows:" \
      "$(saver_windows "$odd_display" | tr '\n' ' ')"
    end_saver "$odd_display" "$label"
    return
  fi
  local shot=$work/$2-odd.png
  sleep 1
  capture "$odd_display" "$shot"
  # The background fills the last column and row as it fills the screen; the window's own
  # colour would show there if the enlarged frame fell short of the edges.
  local back right bottom
  back=$(area_background "$shot" "$screen+0+0")
  right=$(area_background "$shot" 1x1081+1920+0)
  bottom=$(area_background "$shot" 1921x1+0+1080)
  if [ "$right" = "$back" ] && [ "$bottom" = "$back" ]; then
    pass "$label: the background $back reaches the last column and row"
  else
    fail "$label: background $back, but $right in the last column and $bottom in the last row" \
      "(see $shot)"
  fi
  # Crisp up to the edges: the whole 2 x 2 blocks are blocks of one colour.
  convert "$shot" -crop 1920x1080+0+0 +repage "$shot.even.png"
  local off
  off=$(off_block_pixels "$shot.even.png")
  if [ "$off" = 0 ]; then pass "$label: every whole 2 x 2 block is of one colour"; else
    fail "$label: $off pixels are not part of an aligned 2 x 2 block (see $shot)"
  fi
  end_saver "$odd_display" "$label"
}

monitor_sleep() {  # monitor_sleep BUILD LABEL
  local build=$1 label="$2, monitor off" exe=$1/tests/e2e/mirukiwa_e2e.exe
  local tests
  tests=$(WINEPREFIX=$normal_prefix DISPLAY=$normal_display "$(mirukiwa_loader "$exe")" "$exe" \
    --gtest_list_tests --gtest_filter="$sleep_tests" </dev/null 2>/dev/null | grep -c '^  ' || true)
  if [ "$tests" -eq 0 ]; then
    fail "$label: $exe has no Screens tests: build it again"
    return
  fi
  if WINEPREFIX=$normal_prefix DISPLAY=$normal_display MIRUKIWA_SCR=$root/$build/Mirukiwa.scr \
    timeout 90 "$(mirukiwa_loader "$exe")" "$exe" --gtest_filter="$sleep_tests" </dev/null \
    >"$work/$2-sleep.log" 2>&1; then
    pass "$label: $tests test(s) passed"
  else
    fail "$label: see $work/$2-sleep.log"
    grep -E '^\[  FAILED|Failure|Expected|Which is|Value of|^  Actual' "$work/$2-sleep.log" |
      head -n 20 || true
  fi
}

display_change() {  # display_change BUILD LABEL
  local build=$1 label="$2, display change" exe=$1/tests/e2e/mirukiwa_e2e.exe
  local log=$work/$2-change.log
  DISPLAY=$change_display xrandr -s 1280x1024 2>/dev/null
  if WINEPREFIX=$change_prefix DISPLAY=$change_display MIRUKIWA_SCR=$root/$build/Mirukiwa.scr \
    timeout 60 "$(mirukiwa_loader "$exe")" "$exe" --gtest_filter="$change_test" </dev/null \
    >"$log" 2>&1; then
    if grep -q '^\[  SKIPPED' "$log"; then
      fail "$label: the nested server offers no larger mode (see $log)"
    else
      pass "$label: the new screen is covered whole"
    fi
  else
    fail "$label: see $log"
    grep -E '^\[  FAILED|Failure|Expected|Which is|Value of|^  Actual|window is at|strip' "$log" |
      head -n 20 || true
  fi
}

# --- The run ----------------------------------------------------------------------------------

mkdir -p "$work"
# An old build would test old code: each folder is brought up to date (nothing to do after a
# full build), a missing one is made with its preset.
for build in "${builds[@]}"; do
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" -j "$(nproc)" --target Mirukiwa mirukiwa_e2e >/dev/null
  else
    cmake --preset "${build#build/}" >/dev/null
    cmake --build --preset "${build#build/}" -j "$(nproc)" --target Mirukiwa mirukiwa_e2e \
      >/dev/null
  fi
done

rm -rf "$work/base"
WINEPREFIX=$work/base "$root/scripts/wine-prefix.sh"

new_prefix two
two_prefix=$prefix
start_xvfb 2400x1100
start_xephyr "$display" 1280x1024+0+0 1024x768+1280+0
two_display=$display
# Wine takes the monitors from XRandR when it can; Xephyr's heads are Xinerama's.
set_registry "$two_prefix" "$two_display" 'HKCU\Software\Wine\X11 Driver' UseXRandR REG_SZ N

new_prefix dpi
dpi_prefix=$prefix
start_xvfb 1920x1080
dpi_display=$display
set_registry "$dpi_prefix" "$dpi_display" 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 192

new_prefix odd
odd_prefix=$prefix
start_xvfb 1921x1081
odd_display=$display
set_registry "$odd_prefix" "$odd_display" 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 192

new_prefix normal
normal_prefix=$prefix
start_xvfb 1920x1080
normal_display=$display

change_test='Screens.ADisplayChange*'
sleep_tests="Screens.*-$change_test"
new_prefix change
change_prefix=$prefix
start_xvfb 1700x1300
start_resizable "$display" 1280x1024
change_display=$display

for build in "${builds[@]}"; do
  bits=32
  [[ $build == *x86_64* ]] && bits=64
  echo "== screens: $build"
  two_monitors "$root/$build/Mirukiwa.scr" "$bits-bit"
  raised_dpi "$root/$build/Mirukiwa.scr" "$bits-bit"
  odd_size "$root/$build/Mirukiwa.scr" "$bits-bit"
  monitor_sleep "$build" "$bits-bit"
  display_change "$build" "$bits-bit"
done

echo "== screens: ${#failures[@]} failure(s)"
for failure in "${failures[@]}"; do echo "  $failure"; done
[ ${#failures[@]} -eq 0 ]
