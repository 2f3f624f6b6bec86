#!/usr/bin/env bash
# How long the Linux front ends hold SIGTERM while their frames are large.
#   - The X11 hack on a virtual 7680 x 4320 screen of 16 bits (every pixel converted, then sent
#     by XPutImage, not shared memory) with 10 UFOs: its first picture and every frame after a
#     bounce change the whole screen.
#   - The Wayland client full screen on a headless sway output of 7680 x 4320 with 10 UFOs,
#     whose first frame and every one after a bounce are copied whole into a buffer; then its
#     --idle, waiting (--idle 60) and showing there (--idle 1, signalled after its idle time).
# Each of RUNS starts the program, lets it run for a random time (from its start-up to its
# frames), sends SIGTERM and times its end by that signal; prints every figure and the worst
# (goal: under 100 ms). Run as root, after the native build.
#
#   scripts/measure-signal.sh [RUNS]     (20 by default)
#
# Environment: MIRUKIWA_SIGNAL_SCREEN (7680x4320x16) and MIRUKIWA_SIGNAL_ARGS (--no-shm --count
# 10) for the X11 hack; MIRUKIWA_SIGNAL_OUTPUT (7680x4320) for the Wayland client.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-20}
build=$PWD/build/native
screen=${MIRUKIWA_SIGNAL_SCREEN:-7680x4320x16}
output=${MIRUKIWA_SIGNAL_OUTPUT:-7680x4320}
read -r -a args <<<"${MIRUKIWA_SIGNAL_ARGS:---no-shm --count 10}"
cmake --build "$build" -j "$(nproc)" --target mirukiwa mirukiwa-wayland >/dev/null

source scripts/display.sh
source scripts/sway.sh
stop() {
  mirukiwa_stop_display
  [ -z "${MIRUKIWA_SWAY_PID:-}" ] || mirukiwa_stop_sway
}
trap stop EXIT

# measure START...: RUNS times, START in the background (its $! the program), a random wait
# (after `settle` seconds), SIGTERM, the time until it has ended.
settle=0
measure() {
  local run pid code start figures=()
  for ((run = 0; run < runs; run++)); do
    "$@" &
    pid=$!
    sleep "$(awk -v r="$RANDOM" -v s="$settle" 'BEGIN { printf "%.3f", s + 0.05 + 1.45 * r / 32767 }')"
    kill -0 "$pid" 2>/dev/null || { echo "  it ended by itself" >&2; return 1; }
    start=$EPOCHREALTIME
    kill -TERM "$pid"
    code=0
    wait "$pid" || code=$?
    figures+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
    # Ended by the signal itself, as the shell counts it.
    [ "$code" = $((128 + $(kill -l TERM))) ] || { echo "  exit code $code on SIGTERM" >&2; return 1; }
  done
  echo "  ms: ${figures[*]}"
  printf '%s\n' "${figures[@]}" | sort -n | awk '{ f[NR] = $1 } END {
    printf "  worst %.1f ms, median %.1f ms; goal, under 100 ms: %s\n", f[NR], f[int((NR + 1) / 2)],
      f[NR] < 100 ? "ok" : "MISSED" }'
}

mirukiwa_start_display "$screen"
echo "== X11: mirukiwa --root ${args[*]} on $screen, $runs runs"
measure "$build/x11/mirukiwa" --root "${args[@]}"
mirukiwa_stop_display

mirukiwa_start_sway "$output"
export MIRUKIWA_WAYLAND_PATH=$build/wayland:/usr/bin:/bin
echo "== Wayland: mirukiwa-wayland --count 10 on sway's $output output, $runs runs"
measure spawn_as_wayland_user mirukiwa-wayland --count 10
echo "== Wayland: mirukiwa-wayland --idle 60 --count 10, waiting, $runs runs"
measure spawn_as_wayland_user mirukiwa-wayland --idle 60 --count 10
echo "== Wayland: mirukiwa-wayland --idle 1 --count 10, showing (from 1.2 s on), $runs runs"
settle=1.2
measure spawn_as_wayland_user mirukiwa-wayland --idle 1 --count 10
