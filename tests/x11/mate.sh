#!/usr/bin/env bash
# MATE's screen saver runs the installed mirukiwa by its theme entry. mate-screensaver runs as
# the test user (scripts/test-user.sh) in a D-Bus session of its own (dbus-run-session), with
# a throw-away home, on a virtual X server of its own. Then:
#   1. the theme entry's name (Name= of mirukiwa.desktop) is what the screen saver preferences
#      list, read through the accessibility bus, with the theme chosen through gsettings shown
#      as selected;
#   2. mate-screensaver-command --activate: a mirukiwa below the daemon draws in the window the
#      daemon gave it (XSCREENSAVER_WINDOW), which covers the screen, and the screen shows the
#      sheet's craft, whole, in the sheet's colours: seven of them, the count of the user's
#      settings file (~/.config/mirukiwa/mirukiwa.ini), where the theme's own default is two;
#   3. mate-screensaver-command --deactivate: the daemon's SIGTERM ends that mirukiwa by that
#      signal (followed with strace, daemon-hack.sh).
# The screens are left in build/native/x11-tests/mate-preferences.png and mate.png. Run as root
# with the mirukiwa package installed (tests/x11/package.sh runs it so).
#
#   tests/x11/mate.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
find_ufos=$PWD/$build/tests/x11/find_ufos
out=$PWD/$build/x11-tests
entry=/usr/share/applications/screensavers/mirukiwa.desktop
theme=screensavers-mirukiwa
mkdir -p "$out"
rm -f "$out"/mate-*.end
source scripts/display.sh
# shellcheck source=scripts/test-user.sh
source scripts/test-user.sh
# shellcheck source=tests/x11/daemon-hack.sh
source tests/x11/daemon-hack.sh

fail() {
  echo "mate test: $*" >&2
  if [ -n "${home:-}" ] && [ -f "$home/daemon.log" ]; then
    echo "--- daemon log" >&2
    grep -v "^\[update_geometry\]\|^\[gs_window_move_resize" "$home/daemon.log" | tail -n 20 >&2
  fi
  exit 1
}
[ -f "$entry" ] || fail "no $entry: install the mirukiwa package first"
name=$(sed -n 's/^Name=//p' "$entry")

home=$(mirukiwa_test_folder)
session=
daemon=
preferences=
cleanup() {
  local pid
  for pid in "${end_followers[@]}" $preferences; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$session" ]; then
    # The session ends with the daemon, and takes its bus and the services it started with it;
    # a session killed instead would leave them running.
    session_user mate-screensaver-command --exit >/dev/null 2>&1 || true
    session_ended 50 || { [ -z "$daemon" ] || kill "$daemon" 2>/dev/null; session_ended 50; } ||
      kill "$session" 2>/dev/null || true
    wait "$session" 2>/dev/null || true
  fi
  mirukiwa_stop_display
  rm -rf "$home"
}
session_ended() {
  local _
  for _ in $(seq "$1"); do
    kill -0 "$session" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
trap cleanup EXIT

mirukiwa_start_display 640x480x24
# The user's settings file: seven UFOs, where the theme's command line gives no count.
# shellcheck disable=SC2016  # expanded by the inner shell
as_test_user sh -c 'mkdir -p "$1/.config/mirukiwa" &&
  printf "[UFO]\r\nCount=7\r\n" >"$1/.config/mirukiwa/mirukiwa.ini"' sh "$home"
# The session: the theme and mode chosen, no locking and no idle activation, then the daemon in
# the shell's place, so that it is the session's child; the bus address goes to the test.
cat >"$home/session.sh" <<END
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['$theme']"
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
echo "\$DBUS_SESSION_BUS_ADDRESS" >"$home/bus"
exec mate-screensaver --no-daemon --debug >"$home/daemon.log" 2>&1
END
# GIO's local files only: no file-system daemons (and no FUSE mount in the home) for a test.
spawn_as_test_user HOME="$home" DISPLAY="$DISPLAY" GIO_USE_VFS=local \
  dbus-run-session -- sh "$home/session.sh" >"$home/session.log" 2>&1 &
session=$!
session_user() {
  as_test_user HOME="$home" DISPLAY="$DISPLAY" GIO_USE_VFS=local \
    DBUS_SESSION_BUS_ADDRESS="$(cat "$home/bus")" "$@"
}
for _ in $(seq 100); do
  [ -s "$home/bus" ] && session_user mate-screensaver-command --query >/dev/null 2>&1 && break
  sleep 0.1
done
session_user mate-screensaver-command --query >/dev/null 2>&1 || fail "the daemon does not answer"
# The daemon's process name is cut to 15 characters: found by its command line.
daemon=$(pgrep -P "$session" -f "^mate-screensaver ") || fail "no mate-screensaver in the session"

# 1. The preferences list the theme by its entry's name, and show the chosen one selected.
mirukiwa_test_exec="exec" session_user mate-screensaver-preferences >"$home/preferences.log" 2>&1 &
preferences=$!
listed=$(session_user python3 - "$name" <<'END'
import sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def cells(node):
    if node.get_role() == Atspi.Role.TABLE_CELL:
        yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from cells(child)

for _ in range(100):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != "mate-screensaver-preferences":
            continue
        found = [(c.get_name(), c.get_state_set().contains(Atspi.StateType.SELECTED))
                 for c in cells(app)]
        if len(found) > 2:
            for name, selected in found:
                print(name + (" (selected)" if selected else ""))
            sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
END
) || fail "the preferences show no theme list"
# Its preview is the hack too, in the preferences' own window.
previewed=
for _ in $(seq 10); do
  sleep 0.3
  if [ -n "$(hacks_of "$preferences" mirukiwa)" ] && "$find_ufos" 1 >/dev/null; then
    previewed=yes
    break
  fi
done
import -window root "$out/mate-preferences.png"
kill "$preferences"
wait "$preferences" 2>/dev/null || true
preferences=
grep -qxF "$name (selected)" <<<"$listed" ||
  fail "the preferences do not list '$name' as the chosen theme; they list: $(paste -sd, <<<"$listed")"
[ -n "$previewed" ] || fail "the preferences' preview shows no UFO (see $out/mate-preferences.png)"
echo "mate test: the preferences list the theme as '$name', chosen ($(wc -l <<<"$listed") themes)," \
  "and preview it"

# 2. Activated, the daemon's mirukiwa draws in the daemon's window.
session_user mate-screensaver-command --activate >/dev/null || fail "--activate"
hack=
for _ in $(seq 50); do
  hack=$(hacks_of "$daemon" mirukiwa)
  [ -n "$hack" ] && break
  sleep 0.1
done
[ -n "$hack" ] || fail "no mirukiwa runs after --activate"
follow_end "$hack" "$out/mate-$hack.end" || fail "strace cannot follow mirukiwa ($hack)"
echo "mate test: mate-screensaver runs $(tr '\0' ' ' </proc/"$hack"/cmdline)(process $hack)"
window=$(window_of "$hack")
[ -n "$window" ] || fail "the daemon gave mirukiwa no XSCREENSAVER_WINDOW"
geometry=$(xwininfo -id "$window" | awk '/Map State:/ { state = $3 } /Width:/ { w = $2 }
  /Height:/ { h = $2 } END { print state, w "x" h }')
[ "$geometry" = "IsViewable 640x480" ] || fail "the daemon's window $window is $geometry"
found=$(shows_ufos "$find_ufos" "$out/mate.png") || fail "no UFO on the screen (see $out/mate.png)"
echo "mate test: mirukiwa draws in the daemon's window $window over the screen: $found"
# More whole craft than the default two can show: the file's count. One craft may overlap
# another for a moment, so a few looks are taken.
whole=0
for _ in $(seq 10); do
  whole=$("$find_ufos" 1 | grep -c '^cell' || true)
  [ "$whole" -ge 5 ] && break
  sleep 0.5
done
import -window root "$out/mate-count.png"
[ "$whole" -ge 5 ] || fail "$whole whole craft on the screen, not the file's seven (see $out/mate-count.png)"
echo "mate test: the screen shows $whole whole craft, of the seven in the user's settings file"

# 3. Deactivated, it ends by the daemon's SIGTERM.
session_user mate-screensaver-command --deactivate >/dev/null || fail "--deactivate"
end=$(ending "$out/mate-$hack.end" 2000) || fail "mirukiwa still runs 2 s after --deactivate"
[ "$end" = "killed by SIGTERM" ] || fail "mirukiwa $end after --deactivate"
echo "mate test: mirukiwa $end after --deactivate"
