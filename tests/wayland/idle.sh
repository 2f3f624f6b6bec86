#!/usr/bin/env bash
# mirukiwa-wayland --idle on the desktops beside sway (whose cases are in run.sh), each on its
# real compositor as the test user (run as root, after the native build):
#   1. KWin, which offers both idle protocols: ext_idle_notifier_v1 is the one taken. The saver
#      shows a second after the start, in the core's frame; Tab keeps it; a key hides it and
#      --idle goes on, and shows it again a second after that key; an idle inhibitor (a window
#      of the test's, as a playing video) keeps it hidden until it has gone (and the next input
#      after it); KWin going away
#      ends --idle with 1 and one line.
#   2. GNOME Shell, which offers no idle protocol: Mutter's idle monitor on the session bus is
#      the source. Started in the Activities overview (as at log-in), --idle leaves it and shows
#      the saver full screen; after a key the overview is back, and a Super key (which the
#      shell keeps to itself) that ends the saver leaves the overview as it was, shown or not.
#      The saver shows a second after the start; a key through Mutter's RemoteDesktop API hides
#      it and --idle goes on, and shows it again; an idle inhibition held
#      in the real session manager (gnome-session with an empty session, gnome-session-inhibit)
#      keeps it hidden until it has gone; the session bus going away ends --idle with 1 and one
#      line.
#   3. weston, which offers neither and has no idle monitor: one line naming what is missing and
#      exit code 3, with a session bus and without one: the code that the user unit names as
#      one not to restart on (its Restart= and RestartPreventExitStatus= lines are checked
#      here too, as no user manager runs on this machine to restart it).
# Captures are left in build/native/wayland-idle/.
#
#   tests/wayland/idle.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target mirukiwa-wayland wayland_capture_check \
  wayland_idle_inhibitor wayland_fake_input >/dev/null
client=$PWD/$build/wayland/mirukiwa-wayland
check=$PWD/$build/tests/wayland/wayland_capture_check
inhibitor_client=$PWD/$build/tests/wayland/wayland_idle_inhibitor
out=$PWD/$build/wayland-idle
rm -rf "$out"
mkdir -p "$out"
chmod 777 "$out"
# shellcheck source=scripts/kwin.sh
source scripts/kwin.sh
# shellcheck source=scripts/gnome.sh
source scripts/gnome.sh
# shellcheck source=scripts/weston.sh
source scripts/weston.sh
# shellcheck source=tests/wayland/idle-checks.sh
source tests/wayland/idle-checks.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh

pids=()
cleanup() {
  end_clients
  mirukiwa_stop_compositor
}
trap cleanup EXIT
fail() {
  echo "wayland idle test: $*" >&2
  exit 1
}
say() { echo "wayland idle test: $*"; }

# shows NAME COUNT: waits up to 10 s until the client NAME has told of COUNT held frames.
shows() {
  idle_shows "$out/$1.out" "$2" ||
    fail "$1: not shown $2 times (stdout: $(cat "$out/$1.out"); stderr: $(cat "$out/$1.err"))"
}
# matches NAME: whether the screen's capture is the core's 640 x 480 frame 2 of seed 13.
matches() {
  for _ in $(seq 10); do
    mirukiwa_compositor_capture "$out/$1.png" 2>"$out/$1.check" &&
      convert "$out/$1.png" -alpha off "$out/$1.ppm" &&
      "$check" "$out/$1.ppm" 2 13 2 640 480 1 2>>"$out/$1.check" && return 0
    sleep 0.2
  done
  cat "$out/$1.check" >&2
  return 1
}
# idle_round NAME SOURCE KEY: --idle 1 shows after a second on SOURCE, in the core's frame; Tab
# keeps it; KEY hides it and --idle goes on, and shows it again a second after that key. The
# client goes on waiting, its PID in $idler.
idle_round() {
  local name=$1 begun shown typed again source_name
  begun=$(idle_now_ms)
  start_client "$name" --idle 1 --test-seed 13 --test-frames 2
  idler=$started
  source_name=$(idle_source "$out/$name.out")
  [ "$source_name" = "$2" ] || fail "$name: the idle source is '$source_name', not $2 $(cat "$out/$name.err")"
  shows "$name" 1
  shown=$(($(idle_now_ms) - begun))
  [ "$shown" -ge 900 ] || fail "$name: --idle 1 showed after $shown ms"
  matches "$name-shown" || fail "$name: the screen is not the core's frame"
  mirukiwa_compositor_key Tab
  sleep 0.3
  [ "$(idle_buffers "$idler")" -gt 0 ] || fail "$name: Tab hid the saver"
  mirukiwa_compositor_key "$3"
  typed=$(idle_now_ms)
  idle_hidden "$idler" || fail "$name: a key did not hide the saver"
  kill -0 "$idler" || fail "$name: a key ended --idle: $(cat "$out/$name.err")"
  shows "$name" 2
  again=$(($(idle_now_ms) - typed))
  [ "$again" -ge 800 ] || fail "$name: --idle showed again $again ms after the key"
  say "$name: $source_name shows it after $shown ms, Tab keeps it, a key hides it, and it shows again $again ms after the key"
}
# kept_hidden NAME: a key hides the shown saver, and for 3 s it stays hidden, holding no buffer.
kept_hidden() {
  local switches ticks
  mirukiwa_compositor_key a
  idle_hidden "$idler" || fail "$1: a key did not hide the saver"
  read -r switches ticks < <(idle_sleeps "$idler" 3)
  [ "$(idle_held "$out/$1.out")" -eq 2 ] || fail "$1: it showed while idling was inhibited"
  [ "$(idle_buffers "$idler")" -eq 0 ] || fail "$1: it holds buffers while it waits"
  say "$1: inhibited, it stays hidden (3 s: $switches wake-ups, $ticks CPU ticks, no buffer)"
}

# 1. KWin.
mirukiwa_start_kwin 640x480 || fail "KWin did not start"
idle_round kwin ext_idle_notifier_v1 a
spawn_as_wayland_user "$inhibitor_client" >"$out/kwin-inhibitor.out" 2>"$out/kwin-inhibitor.err" &
inhibitor=$!
pids+=("$inhibitor")
for _ in $(seq 100); do grep -q inhibiting "$out/kwin-inhibitor.out" && break; sleep 0.05; done
grep -q inhibiting "$out/kwin-inhibitor.out" || fail "no inhibitor: $(cat "$out/kwin-inhibitor.err")"
kept_hidden kwin
# KWin, as sway, arms its idle timers again at the next input after an inhibitor has gone.
kill "$inhibitor"
wait "$inhibitor" 2>/dev/null || true
mirukiwa_compositor_key Tab
shows kwin 3
say "kwin: once the inhibitor has gone, it shows again"
# KWin gone, --idle ends with 1 and one line.
mirukiwa_stop_kwin
code=0
wait "$idler" || code=$?
[ "$code" -eq 1 ] || fail "kwin: ended with $code when KWin went"
[ "$(wc -l <"$out/kwin.err")" -eq 1 ] || fail "kwin: not one line: $(cat "$out/kwin.err")"
say "kwin: when KWin goes, --idle ends with 1: $(cat "$out/kwin.err")"

# 2. GNOME Shell, started in its overview as at log-in: the saver shows full screen out of it
# (the overview is left for it), and a key ends it with the overview shown again. The shell
# keeps Super to itself and opens or closes the overview on its release, which takes the
# keyboard from the saver: a Super that ends it leaves the overview as it was before the show,
# shown or not. Each case is one --idle, ended by SIGTERM once the saver is hidden, so that no
# next show changes the overview before it is looked at.
mirukiwa_start_gnome 640x480 || fail "GNOME Shell did not start"
[ "$(mirukiwa_gnome_overview)" = true ] || fail "gnome: it did not start in the overview"
# overview_case NAME BEFORE KEY...: with the overview BEFORE (true or false), --idle 1 shows the
# saver full screen in the core's frame with the overview hidden; the input program's key
# command KEY... hides it; 0.5 s after, the overview is BEFORE again.
overview_case() {
  local name=$1 before=$2 shown
  shift 2
  if [ "$before" = true ]; then mirukiwa_gnome_overview on; else mirukiwa_gnome_overview off; fi
  start_client "$name" --idle 1 --test-seed 13 --test-frames 2
  shows "$name" 1
  shown=$(mirukiwa_gnome_overview)
  [ "$shown" = false ] || fail "$name: the saver shows, but the overview is $shown"
  matches "$name-shown" || fail "$name: the screen is not the core's frame"
  mirukiwa_input key "$@" || fail "$name: no key"
  idle_hidden "$started" || fail "$name: the key did not hide the saver"
  ends_by_term "$started" "$name: --idle"
  sleep 0.5
  [ "$(mirukiwa_gnome_overview)" = "$before" ] ||
    fail "$name: after the saver, the overview is $(mirukiwa_gnome_overview), not $before"
}
overview_case gnome-overview-key true a
overview_case gnome-overview-super true Super_L 300
overview_case gnome-desktop-super false Super_L 300
say "gnome: from the overview it shows full screen, and after a key or Super the overview is back; from the desktop, a Super that ends it opens no overview"
# Out of its overview, with the real session manager beside it.
mirukiwa_gnome_overview off
mirukiwa_start_gnome_session || fail "no session manager"
session=$MIRUKIWA_GNOME_SESSION_MANAGER_PID
pids+=("$session")
inhibited() { mirukiwa_gnome_inhibited; }
idle_round gnome org.gnome.Mutter.IdleMonitor a
spawn_as_wayland_user gnome-session-inhibit --inhibit idle --reason "a video" --inhibit-only \
  >"$out/gnome-inhibit.log" 2>&1 &
inhibitor=$!
pids+=("$inhibitor")
for _ in $(seq 50); do [ "$(inhibited)" = "(true,)" ] && break; sleep 0.1; done
[ "$(inhibited)" = "(true,)" ] || fail "gnome-session-inhibit did not inhibit idling"
kept_hidden gnome
kill "$inhibitor"
wait "$inhibitor" 2>/dev/null || true
shows gnome 3
say "gnome: once the session manager's inhibition has gone, it shows again"
kill "$session"
wait "$session" 2>/dev/null || true
# The session bus gone (its daemon ended under the shell), --idle ends with 1 and one line.
bus=$(pgrep -P "$MIRUKIWA_GNOME_SESSION_PID" -x dbus-daemon) || fail "gnome: no session bus"
kill "$bus"
code=0
wait "$idler" || code=$?
[ "$code" -eq 1 ] || fail "gnome: ended with $code when the session bus went"
[ "$(wc -l <"$out/gnome.err")" -eq 1 ] || fail "gnome: not one line: $(cat "$out/gnome.err")"
say "gnome: when the session bus goes, --idle ends with 1: $(cat "$out/gnome.err")"
mirukiwa_stop_gnome

# 3. weston: no idle source, with its session bus and without one.
mirukiwa_start_weston 640x480 || fail "weston did not start"
code=0
as_wayland_user dbus-run-session -- "$client" --idle 1 >"$out/weston-bus.out" \
  2>"$out/weston-bus.err" || code=$?
[ "$code" -eq 3 ] || fail "weston with a session bus: --idle ended with $code"
code=0
as_wayland_user "$client" --idle 1 >"$out/weston.out" 2>"$out/weston.err" || code=$?
[ "$code" -eq 3 ] || fail "weston: --idle ended with $code"
# The unit restarts it after a failure, but not after this one.
unit=wayland/mirukiwa-wayland.service
grep -qx "Restart=on-failure" "$unit" || fail "the unit does not restart on failure"
grep -qE "^RestartSec=[1-5]$" "$unit" || fail "the unit's RestartSec is not short"
grep -qE "^RestartPreventExitStatus=(.* )?$code( .*)?$" "$unit" ||
  fail "the unit does not name exit code $code as one not to restart on"
for log in weston-bus weston; do
  [ "$(wc -l <"$out/$log.err")" -eq 1 ] || fail "$log: not one line: $(cat "$out/$log.err")"
  grep -q "no idle source: .*ext_idle_notifier_v1.*org_kde_kwin_idle.*org.gnome.Mutter.IdleMonitor" \
    "$out/$log.err" || fail "$log: $(cat "$out/$log.err")"
  say "$log: exit code 3, not restarted by the unit: $(cat "$out/$log.err")"
done
mirukiwa_stop_weston
