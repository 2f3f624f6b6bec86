#!/usr/bin/env bash
# What mirukiwa-wayland --idle costs while it waits for the idle time. Builds it (native
# preset), then on a headless sway of its own (scripts/sway.sh) with one 1920 x 1080 output runs
# `mirukiwa-wayland --idle 3600` for MIRUKIWA_MEASURE_SECONDS (60) after 2 s of start-up, and
# reports, from /proc, its CPU time (user + system), its wake-ups (context switches), the
# buffers it maps and its resident memory; and the same for sway over that time. Goal: no wake-up
# and no CPU time of its own while it waits, and no buffer. Then, with a second output of
# 3840 x 2160, its resident memory before the first show, during three shows and after each
# hide (goal: back near where it was before the first show).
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
# shellcheck source=tests/wayland/idle-checks.sh
source tests/wayland/idle-checks.sh
pid=
stop() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  mirukiwa_stop_sway
}
trap stop EXIT
mirukiwa_start_sway 1920x1080

hz=$(getconf CLK_TCK)
spawn_as_wayland_user "$client" --idle 3600 &
pid=$!
sleep 2
sway_ticks=$(idle_ticks "$MIRUKIWA_SWAY_PID")
read -r switches ticks < <(idle_sleeps "$pid" "$seconds")
sway_ticks=$(($(idle_ticks "$MIRUKIWA_SWAY_PID") - sway_ticks))
rss=$(idle_rss "$pid")
echo "--idle waiting for ${seconds} s: $((ticks * 1000 / hz)) ms CPU, $switches wake-ups," \
  "$(idle_buffers "$pid") buffers, $rss kB resident; sway $((sway_ticks * 1000 / hz)) ms CPU"
kill -TERM "$pid"
wait "$pid" || true
pid=

# Its resident memory before the first show and after each hide, on a 1920 x 1080 and a
# 3840 x 2160 output: a hide gives the pictures back to the system.
as_wayland_user swaymsg create_output >/dev/null
as_wayland_user swaymsg output HEADLESS-2 mode 3840x2160 >/dev/null
spawn_as_wayland_user "$client" --idle 1 &
pid=$!
sleep 0.5
figures="before the first show $(idle_rss "$pid") kB"
for round in 1 2 3; do
  for _ in $(seq 100); do
    [ "$(idle_buffers "$pid")" -gt 0 ] && break
    sleep 0.05
  done
  sleep 0.5
  shown=$(idle_rss "$pid")
  as_wayland_user wtype -s 300 a
  idle_hidden "$pid" || { echo "show $round was not hidden by a key" >&2; exit 1; }
  figures+=", show $round: $shown kB shown, $(idle_rss "$pid") kB after its hide"
done
echo "--idle on 1920x1080 and 3840x2160, resident: $figures"
kill -TERM "$pid"
wait "$pid" || true
pid=
