#!/usr/bin/env bash
# The real XScreenSaver daemon runs mirukiwa. XScreenSaver launches no display mode as root, so
# the daemon runs as the test user (scripts/test-user.sh), with a throw-away home whose
# .xscreensaver lists `mirukiwa --root` as the only program, on a virtual X server of its own
# (one started without -auth, so that every local user may connect). Then:
#   1. xscreensaver-command --activate;
#   2. a mirukiwa process below the daemon runs, and the screen shows the sheet's craft, whole;
#   3. xscreensaver-command --cycle: the daemon's SIGTERM ends the hack by that signal, and the
#      daemon's log says it "exited normally with SIGTERM"; then --deactivate: the next one is
#      gone within 1 s, ended by SIGTERM too;
#   4. activated again, the new mirukiwa in the daemon's window ends by SIGHUP on SIGHUP (as
#      xss-lock ends the program it started).
# How the daemon's hack ends is followed with strace (daemon-hack.sh). The screen is left in
# build/native/x11-tests/daemon.png.
#
#   tests/x11/daemon.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
hack_dir=$PWD/$build/x11
find_ufos=$PWD/$build/tests/x11/find_ufos
out=$PWD/$build/x11-tests
mkdir -p "$out"
rm -f "$out"/hack-*.end
source scripts/display.sh
# shellcheck source=scripts/test-user.sh
source scripts/test-user.sh
# shellcheck source=tests/x11/daemon-hack.sh
source tests/x11/daemon-hack.sh

home=$(mirukiwa_test_folder)
daemon=
cleanup() {
  local follower
  for follower in "${end_followers[@]}"; do kill "$follower" 2>/dev/null || true; done
  if [ -n "$daemon" ]; then
    as_user xscreensaver-command --exit >/dev/null 2>&1 || true
    sleep 0.2
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  mirukiwa_stop_display
  rm -rf "$home"
}
trap cleanup EXIT
# No fading, splash screen, locking or power saving: the screen shows the display mode at once.
cat >"$home/.xscreensaver" <<'END'
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	mirukiwa --root \n
END
chown "$mirukiwa_test_user" "$home/.xscreensaver"

mirukiwa_start_display 640x480x24
as_user() {
  MIRUKIWA_TEST_PATH=$hack_dir:/usr/bin:/bin as_test_user HOME="$home" DISPLAY="$DISPLAY" "$@"
}
fail() {
  echo "daemon test: $*" >&2
  echo "--- daemon log" >&2
  tail -n 30 "$out/daemon.log" >&2
  exit 1
}

# In the background shell's place, so that $daemon is the daemon's own PID.
mirukiwa_test_exec=exec as_user xscreensaver --verbose >"$out/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 50); do
  as_user xscreensaver-command --time >/dev/null 2>&1 && break
  sleep 0.1
done
as_user xscreensaver-command --activate >/dev/null || fail "the daemon does not answer"

# started_hack [NOT]: the daemon's mirukiwa (not the process NOT), by the name of its process,
# in `hack`, with strace following it into $out/hack-PID.end.
started_hack() {
  hack=
  for _ in $(seq 50); do
    hack=$(hacks_of "$daemon" mirukiwa | grep -vx "${1:-}" || true)
    [ -n "$hack" ] && break
    sleep 0.1
  done
  [ -n "$hack" ] || fail "no mirukiwa runs after --activate"
  follow_end "$hack" "$out/hack-$hack.end" || fail "strace cannot follow mirukiwa ($hack)"
}
started_hack
echo "daemon test: mirukiwa runs as $mirukiwa_test_user in process $hack: $(tr '\0' ' ' </proc/"$hack"/cmdline)"

found=$(shows_ufos "$find_ufos" "$out/daemon.png") || fail "no UFO on the screen (see $out/daemon.png)"
echo "daemon test: the screen shows UFOs: $found"

# --cycle: the daemon ends the hack with SIGTERM, waits for it, and says how it ended; a new
# one takes its place.
cycled=$hack
as_user xscreensaver-command --cycle >/dev/null
end=$(ending "$out/hack-$cycled.end") || fail "mirukiwa still runs 1 s after --cycle"
[ "$end" = "killed by SIGTERM" ] || fail "mirukiwa $end after --cycle"
for _ in $(seq 100); do
  said=$(grep -a "pid $cycled (mirukiwa)" "$out/daemon.log" | grep -a "exited\|terminated" || true)
  [ -n "$said" ] && break
  sleep 0.02
done
grep -q "exited normally with SIGTERM" <<<"$said" || fail "after --cycle the daemon's log says: '$said'"
echo "daemon test: --cycle: mirukiwa was $end, and the daemon's log says: ${said##*: }"
started_hack "$cycled"

start=$(date +%s%N)
as_user xscreensaver-command --deactivate >/dev/null
while elapsed=$((($(date +%s%N) - start) / 1000000)) && [ "$elapsed" -le 1000 ]; do
  # Gone, or ended and waiting for its parent to collect it.
  state=$(sed 's/^.*) //' "/proc/$hack/stat" 2>/dev/null | cut -d' ' -f1 || true)
  if [ -z "$state" ] || [ "$state" = Z ]; then break; fi
  sleep 0.01
done
[ "$elapsed" -le 1000 ] || fail "mirukiwa still runs 1 s after --deactivate"
end=$(ending "$out/hack-$hack.end") || fail "strace saw no end of mirukiwa"
[ "$end" = "killed by SIGTERM" ] || fail "mirukiwa $end after --deactivate"
echo "daemon test: mirukiwa gone ${elapsed} ms after --deactivate; it was $end"

# SIGHUP to the hack that draws in the daemon's window.
first=$hack
as_user xscreensaver-command --activate >/dev/null || fail "the daemon does not answer"
started_hack "$first"
window=$(window_of "$hack")
[ -n "$window" ] || fail "the daemon gave mirukiwa no XSCREENSAVER_WINDOW"
sleep 0.5
kill -HUP "$hack"
end=$(ending "$out/hack-$hack.end") || fail "mirukiwa still runs 1 s after SIGHUP"
[ "$end" = "killed by SIGHUP" ] || fail "mirukiwa $end on SIGHUP"
echo "daemon test: mirukiwa in the daemon's window $window $end on SIGHUP"
