#!/usr/bin/env bash
# What the Wayland client costs while it runs, together with the compositor. Builds
# mirukiwa-wayland (native preset), then on a headless sway of its own (scripts/sway.sh) with
# one 1920 x 1080 output, runs four clients with the default settings, each for 60 s after 2 s
# of start-up, and reports the CPU time (user + system, from /proc/PID/stat) of the client and
# of sway:
#   - mirukiwa-wayland itself: changed rectangles only, on the overlay layer;
#   - the same as a full-screen toplevel (MIRUKIWA_WAYLAND_NO_OVERLAY=1), as where a compositor
#     has no layer shell;
#   - the naive client (MIRUKIWA_WAYLAND_BENCH=whole): every frame composed, enlarged and
#     damaged whole;
#   - the floor (MIRUKIWA_WAYLAND_BENCH=still): the same commits on the same timer, with
#     nothing changed.
# Goal: the client above the floor under a tenth of the naive client above the floor. Also how
# long the client takes to end on SIGTERM.
#
# Environment: MIRUKIWA_MEASURE_SECONDS (60).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${MIRUKIWA_MEASURE_SECONDS:-60}
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target mirukiwa-wayland >/dev/null
client=$PWD/build/native/wayland/mirukiwa-wayland

# shellcheck source=scripts/sway.sh
source scripts/sway.sh
mirukiwa_start_sway 1920x1080
trap mirukiwa_stop_sway EXIT

hz=$(getconf CLK_TCK)
# Milliseconds of CPU time, user and system, of one process.
cpu_ms() { sed 's/^.*) //' "/proc/$1/stat" | awk -v hz="$hz" '{ printf "%.0f", ($12 + $13) * 1000 / hz }'; }
now_ns() { date +%s%N; }

declare -A total
# measure LABEL BENCH [VARIABLE=VALUE...]
measure() {
  local label=$1 mode=$2 pid c0 s0 c1 s1 t0 t1 start
  shift 2
  spawn_as_wayland_user env MIRUKIWA_WAYLAND_BENCH="$mode" "$@" "$client" &
  pid=$!
  sleep 2
  c0=$(cpu_ms "$pid") s0=$(cpu_ms "$MIRUKIWA_SWAY_PID") t0=$(now_ns)
  sleep "$seconds"
  c1=$(cpu_ms "$pid") s1=$(cpu_ms "$MIRUKIWA_SWAY_PID") t1=$(now_ns)
  start=$(now_ns)
  kill -TERM "$pid"
  wait "$pid" || true
  local ended=$((($(now_ns) - start) / 1000))
  # Per 60 s of wall time.
  local scale
  scale=$(awk -v w=$((t1 - t0)) 'BEGIN { print 60e9 / w }')
  local cms sms
  cms=$(awk -v d=$((c1 - c0)) -v s="$scale" 'BEGIN { printf "%.0f", d * s }')
  sms=$(awk -v d=$((s1 - s0)) -v s="$scale" 'BEGIN { printf "%.0f", d * s }')
  total[$label]=$((cms + sms))
  printf '  %-22s client %6d ms  sway %6d ms  together %6d ms CPU per 60 s  (SIGTERM: %d us)\n' \
    "$label" "$cms" "$sms" $((cms + sms)) "$ended"
}

echo "== 1920 x 1080, default settings, ${seconds} s each"
measure mirukiwa-wayland ""
measure "full-screen toplevel" "" MIRUKIWA_WAYLAND_NO_OVERLAY=1
measure naive whole
measure floor still
awk -v c="${total[mirukiwa-wayland]}" -v n="${total[naive]}" -v f="${total[floor]}" 'BEGIN {
  above = c - f; naive = n - f
  printf "  above the floor: mirukiwa-wayland %d ms, naive %d ms per 60 s", above, naive
  if (naive > 0) printf " (%.3f of the naive)", above / naive
  printf "\n  goal, under 1/10 of the naive above the floor: %s\n",
    (naive > 0 && above < naive / 10) ? "ok" : "MISSED" }'
