#!/usr/bin/env bash
# What the saver costs while it runs, and how big it is. Builds both Windows presets, then on a
# virtual 1920 x 1080 display of its own runs the real Mirukiwa.scr /s under Wine with the
# default settings (no settings file beside it) and reports over the run: the CPU time (user +
# system) of the saver's process, of the wine server, of the prefix's other Wine processes and
# of the X server, the saver's share of one core, its peak working set (VmHWM) and the size of
# each .scr (of the release builds too, where they have been built). Wine's own services keep
# the wine server busy with no program running, so that is measured first, to set the runs
# against. Then runs present_bench, 32-bit and 64-bit, with ten UFOs and with two: presenting
# whole frames against presenting only the changed rectangles.
# Goals: the saver's CPU share well under 1 % of one core; each .scr at most 150 KB.
#
# Environment: MIRUKIWA_MEASURE_SECONDS (60), MIRUKIWA_MEASURE_BITS ("32 64": which savers to
# run), MIRUKIWA_MEASURE_SETTINGS ("count interval", e.g. "10 50" for the most the dialog
# allows; unset: the default settings), MIRUKIWA_BENCH_FRAMES (600; 0: no present_bench),
# MIRUKIWA_BUILD_PREFIX (build/: the build folders are <prefix><preset>), and Wine's as
# scripts/wine-env.sh gives them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/wine-env.sh
source scripts/display.sh
seconds=${MIRUKIWA_MEASURE_SECONDS:-60}
bits_list=${MIRUKIWA_MEASURE_BITS:-32 64}
frames=${MIRUKIWA_BENCH_FRAMES:-600}
build_prefix=${MIRUKIWA_BUILD_PREFIX:-build/}
hz=$(getconf CLK_TCK)

preset_of() { [ "$1" = 32 ] && echo mingw-i686 || echo mingw-x86_64; }

for preset in mingw-i686 mingw-x86_64; do
  cmake --preset "$preset" -B "$build_prefix$preset" >/dev/null
  cmake --build "$build_prefix$preset" -j "$(nproc)" --target Mirukiwa present_bench >/dev/null
done

# The sizes first: they need no display.
echo "== Size of each .scr (goal: at most 150 KB = 153600 bytes)"
listed=" "
for scr in "$build_prefix"{mingw-i686,mingw-x86_64,release-i686,release-x86_64}/Mirukiwa.scr \
  build/{release-i686,release-x86_64,release/32bit,release/64bit}/Mirukiwa.scr; do
  if [ ! -f "$scr" ] || [[ $listed == *" $scr "* ]]; then continue; fi
  listed+="$scr "
  size=$(stat -c %s "$scr")
  verdict=$([ "$size" -le 153600 ] && echo ok || echo OVER)
  printf '  %8d bytes %7.1f KB  %-4s %s\n' "$size" "$(awk -v s="$size" 'BEGIN { print s / 1024 }')" \
    "$verdict" "$scr"
done

MIRUKIWA_VIRTUAL_DISPLAY=1 MIRUKIWA_SCREEN=1920x1080x24 mirukiwa_virtual_display
scripts/wine-prefix.sh
xvfb=$MIRUKIWA_XVFB_PID

# CPU ticks (user + system) of a process, 0 once it is gone. The command name in the stat line
# is cut off first: it may hold blanks.
ticks() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ t = $12 + $13 } END { print t + 0 }'; }
# The processes of this Wine prefix (the wine server, services, explorer, ... and the saver),
# told apart from other prefixes' by their environment; the X server inherited it too.
prefix_pids() {
  local dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" != "$xvfb" ] || continue
    grep -qzx "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}
is_wineserver() { [[ $(cat "/proc/$1/comm" 2>/dev/null) == wineserver* ]]; }
# The prefix's processes whose command name matches the pattern $1.
named() {
  local pid
  for pid in $(prefix_pids); do
    # shellcheck disable=SC2053 # $1 is a pattern
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == $1 ]] && echo "$pid"
  done
  return 0
}
# "pid ticks" of every process of the prefix.
snapshot() {
  local pid
  for pid in $(prefix_pids); do echo "$pid $(ticks "$pid")"; done
}
ms() { awk -v t="$1" -v hz="$hz" 'BEGIN { printf "%.0f", 1000 * t / hz }'; }

# measure SECONDS [SAVER-PID]: sleeps, and leaves the CPU ticks spent meanwhile in saver_ticks,
# server_ticks (the wine server), other_ticks (the prefix's other processes) and x_ticks (the
# X server), and the time it took in wall (seconds).
measure() {
  local before after x0 t0 pid now was delta
  before=$(snapshot)
  x0=$(ticks "$xvfb")
  t0=$(date +%s.%N)
  sleep "$1"
  after=$(snapshot)
  x_ticks=$(($(ticks "$xvfb") - x0))
  wall=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  saver_ticks=0 server_ticks=0 other_ticks=0
  while read -r pid now; do
    was=$(awk -v p="$pid" '$1 == p {print $2}' <<<"$before")
    delta=$((now - ${was:-0}))
    if [ "$pid" = "${2:-}" ]; then
      saver_ticks=$delta
    elif is_wineserver "$pid"; then
      server_ticks=$((server_ticks + delta))
    else
      other_ticks=$((other_ticks + delta))
    fi
  done <<<"$after"
}
# Share of one core, in per cent, of $1 ticks over the last measured time.
share() { awk -v t="$1" -v hz="$hz" -v w="$wall" 'BEGIN { printf "%.3f", 100 * t / hz / w }'; }
line() { printf '  %-40s %6s ms CPU  %6s %% of one core\n' "$1" "$(ms "$2")" "$(share "$2")"; }

# One wine server for the whole measurement, and the prefix's services up before the clock
# starts, so neither their start nor their end falls into a measured run.
"$MIRUKIWA_WINESERVER" -p 2>/dev/null || true
"$MIRUKIWA_WINE64" cmd /c exit >/dev/null 2>&1 || true
trap '"$MIRUKIWA_WINESERVER" -k 2>/dev/null || true; mirukiwa_stop_display' EXIT
sleep 2

# What the prefix costs with no program of ours running: Wine's services keep the wine server
# busy on their own. The saver's runs are set against it.
idle_seconds=$((seconds < 30 ? seconds : 30))
echo
echo "== Wine alone, no saver, ${idle_seconds} s"
measure "$idle_seconds"
line "wine server" "$server_ticks"
line "other Wine processes" "$other_ticks"
line "X server (Xvfb)" "$x_ticks"
idle_rate=$(awk -v t=$((server_ticks + other_ticks + x_ticks)) -v w="$wall" 'BEGIN { print t / w }')

run=${build_prefix}measure-run
mkdir -p "$run"
for bits in $bits_list; do
  preset=$(preset_of "$bits")
  # A copy of the saver alone in its folder: no settings file beside it means the defaults.
  rm -f "$run"/*
  cp "$build_prefix$preset/Mirukiwa.scr" "$run/Mirukiwa.scr"
  settings="default settings"
  if [ -n "${MIRUKIWA_MEASURE_SETTINGS:-}" ]; then
    read -r count interval <<<"$MIRUKIWA_MEASURE_SETTINGS"
    printf '[UFO]\r\nCount=%d\r\n[Disp]\r\nSpeed=%d\r\n' "$count" "$interval" >"$run/Mirukiwa.ini"
    settings="$count UFOs every $interval ms"
  fi
  echo
  echo "== $bits-bit Mirukiwa.scr /s, 1920 x 1080, $settings, ${seconds} s"
  # Wine starts a .scr through its start program, which waits for the saver's own process.
  "$MIRUKIWA_WINE" "$run/Mirukiwa.scr" /s &
  launcher=$!
  sleep 5  # start-up, kept out of the measured run
  saver=$(named Mirukiwa.scr | head -n 1)
  if [ -z "$saver" ]; then
    echo "  the saver is not running after 5 s" >&2
    exit 1
  fi
  startup=$(ticks "$saver")
  measure "$seconds" "$saver"
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$saver/status")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$saver/status")
  # Still animating at the end: two screenshots a second apart differ.
  import -window root "$run/a.png"
  sleep 1
  import -window root "$run/b.png"
  changed=$(compare -metric AE "$run/a.png" "$run/b.png" null: 2>&1 || true)

  printf '  measured over %.1f s, after 5 s of start-up that took %s ms of CPU\n' "$wall" \
    "$(ms "$startup")"
  line "saver process" "$saver_ticks"
  line "wine server" "$server_ticks"
  line "other Wine processes" "$other_ticks"
  line "X server (Xvfb)" "$x_ticks"
  total=$((saver_ticks + server_ticks + other_ticks + x_ticks))
  line "all together" "$total"
  beyond=$(awk -v t="$total" -v r="$idle_rate" -v w="$wall" 'BEGIN { printf "%.0f", t - r * w }')
  line "all together, beyond Wine alone" "$((beyond > 0 ? beyond : 0))"
  verdict=$(awk -v t="$saver_ticks" -v hz="$hz" -v w="$wall" \
    'BEGIN { print (100 * t / hz / w < 0.5) ? "ok (below 0.5 %)" : "MISSED (0.5 % or more)" }')
  echo "  goal, the saver process well under 1 % of one core: $verdict"
  echo "  peak working set (VmHWM) ${hwm} kB, at the end (VmRSS) ${rss} kB"
  echo "  pixels changed between two screenshots a second apart: $changed"

  xdotool key space
  for _ in $(seq 50); do
    [ -e "/proc/$saver" ] || break
    sleep 0.1
  done
  if [ -e "/proc/$saver" ]; then
    echo "  the saver did not close on a key press" >&2
    kill "$saver"
  fi
  wait "$launcher" || echo "  the saver's exit code: $?"
done

server=$(named 'wineserver*' | head -n 1)
for bits in 32 64; do
  [ "$frames" -gt 0 ] || break
  exe=$build_prefix$(preset_of "$bits")/present_bench.exe
  for ufos in 10 2; do
    echo
    echo "== present_bench, $bits-bit, $ufos UFOs, $frames frames per way"
    "$MIRUKIWA_WINE" "$exe" "$frames" "ufos=$ufos" | sed 's/^/  /'
    # The servers' work, one way per run; the window's creation and the 20 warm-up frames are
    # in it, so these are slight overestimates.
    for way in whole rects; do
      x0=$(ticks "$xvfb") w0=$(ticks "$server")
      "$MIRUKIWA_WINE" "$exe" "$frames" "ufos=$ufos" "$way" >/dev/null
      x1=$(ticks "$xvfb") w1=$(ticks "$server")
      awk -v way="$way" -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v n="$frames" -v hz="$hz" 'BEGIN {
        printf "  %-6s besides: X server %.3f ms/frame, wine server %.3f ms/frame\n",
               way, 1000 * x / hz / n, 1000 * w / hz / n }'
    done
  done
done
