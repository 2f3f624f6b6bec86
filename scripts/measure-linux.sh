#!/usr/bin/env bash
# What the X11 hack costs while it runs. Builds mirukiwa and x11_present_bench (native preset),
# then on a virtual 1920 x 1080 display of its own reports:
#   - the X server alone, with no client drawing, over 10 s: its idle cost;
#   - mirukiwa --root with the default settings over 60 s, after 2 s of start-up: the CPU time
#     of the hack and of the X server, each as a share of one core and both together (goal:
#     under 0.3 % of one core together), and the hack's peak resident memory;
#   - how long the hack takes to end on SIGTERM (it should be well under 100 ms);
#   - x11_present_bench: presenting whole frames against changed rectangles, through MIT-SHM
#     and XPutImage, with 2 and 10 UFOs.
# CPU times come from the scheduler's nanosecond counts (/proc/PID/task/*/schedstat).
#
# Environment: MIRUKIWA_MEASURE_SECONDS (60), MIRUKIWA_BENCH_FRAMES (600; 0: no bench).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${MIRUKIWA_MEASURE_SECONDS:-60}
frames=${MIRUKIWA_BENCH_FRAMES:-600}
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target mirukiwa x11_present_bench >/dev/null

source scripts/display.sh
mirukiwa_start_display 1920x1080x24
trap mirukiwa_stop_display EXIT
xvfb=$MIRUKIWA_XVFB_PID

# Nanoseconds a process has spent on a CPU, all its threads together; from the user and system
# clock ticks where the kernel keeps no scheduler statistics.
hz=$(getconf CLK_TCK)
cpu_ns() {
  if [ -e /proc/self/schedstat ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { print t + 0 }'
  else
    sed 's/^.*) //' /proc/"$1"/stat | awk -v hz="$hz" '{ printf "%.0f", ($12 + $13) * 1e9 / hz }'
  fi
}
now_ns() { date +%s%N; }
# "label ns wall_ns": the CPU time in ms and as a share of one core.
line() {
  awk -v l="$1" -v t="$2" -v w="$3" \
    'BEGIN { printf "  %-28s %9.1f ms CPU  %7.3f %% of one core\n", l, t / 1e6, 100 * t / w }'
}

sleep 1
idle=10
echo "== X server alone, ${idle} s"
x0=$(cpu_ns "$xvfb") t0=$(now_ns)
sleep "$idle"
x1=$(cpu_ns "$xvfb") t1=$(now_ns)
line "X server (Xvfb)" $((x1 - x0)) $((t1 - t0))

echo
echo "== mirukiwa --root, 1920 x 1080, default settings, ${seconds} s"
build/native/x11/mirukiwa --root &
hack=$!
sleep 2  # start-up, kept out of the measured run
h0=$(cpu_ns "$hack") x0=$(cpu_ns "$xvfb") t0=$(now_ns)
sleep "$seconds"
h1=$(cpu_ns "$hack") x1=$(cpu_ns "$xvfb") t1=$(now_ns)
wall=$((t1 - t0))
hack_ns=$((h1 - h0)) x_ns=$((x1 - x0))
awk -v w="$wall" 'BEGIN { printf "  measured over %.1f s\n", w / 1e9 }'
line "mirukiwa" "$hack_ns" "$wall"
line "X server (Xvfb)" "$x_ns" "$wall"
line "both together" $((hack_ns + x_ns)) "$wall"
awk -v t=$((hack_ns + x_ns)) -v w="$wall" 'BEGIN {
  share = 100 * t / w
  printf "  goal, under 0.3 %% of one core together: %s\n", share < 0.3 ? "ok" : "MISSED" }'
echo "  peak resident memory (VmHWM): $(awk '/^VmHWM/ { print $2, $3 }' /proc/"$hack"/status)"

start=$(now_ns)
kill -TERM "$hack"
code=0
wait "$hack" || code=$?
echo "  ended on SIGTERM with exit code $code after $((($(now_ns) - start) / 1000)) us"

if [ "$frames" -gt 0 ]; then
  echo
  echo "== x11_present_bench"
  build/native/x11_present_bench "$frames" --server-pid "$xvfb" | sed 's/^/  /'
fi
