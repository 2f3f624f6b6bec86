#!/usr/bin/env bash
# The settings window, the real mirukiwa-settings, driven through the accessibility bus
# (drive.py) with keys and clicks on a virtual X server of its own (GTK's X11 backend), run as
# the test user (scripts/test-user.sh) in a D-Bus session of its own with a throw-away home,
# whose settings file is made for each case:
#   1. it opens with the file's values (an interval above the range shown as its limit);
#   2. typing and the steps follow the Windows dialog's rules (drive.py's table), and the set
#      button writes the file: its other sections, keys and comments kept byte for byte;
#   3. Enter right away writes the values shown; with no file, the defaults;
#   4. cancel writes nothing;
#   5. a folder it may not write to: the failure is shown in the window, which stays open, the
#      file is left as it was, and cancel still closes it;
#   6. GNOME's blank through GSettings (dconf): shown, with the warning while the idle time is
#      not shorter; the idle time that follows the blank is shown and not written;
#   7. the preview shows whole craft of the sheet, more with a larger count, and at a scale of 2
#      every pixel of the flock's field is a whole 2 x 2 block of the screen's (blocks.py);
#   8. its texts: Japanese in a Japanese locale, English in every other, C and POSIX among them;
#   9. no switch of the idle start outside a Wayland session with a user manager;
#  10. in one, the switch shows the unit's state and runs systemctl --user enable --now or
#      disable --now; a refusal is shown and the switch goes back. No user manager can run here
#      (the machine is not booted with systemd): a stand-in answers on the session bus
#      (user-manager.py), and a systemctl first on the window's PATH writes down what it is
#      asked.
# The windows are left in build/native/settings-window-tests/: window-en.png, window-ja.png,
# window-blank.png (the warning), window-scale2.png and window-switch.png (a refusal).
# Run as root (the test user needs no root: the folder's refusal is real for it).
#
#   tests/settings-window/window.sh [BUILD] [PROGRAM]
#     (BUILD: the native build folder, build/native by default; PROGRAM: the program to drive,
#     the build's by default, the installed /usr/bin/mirukiwa-settings in the package test)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
program=${2:-$PWD/$build/settings-window/mirukiwa-settings}
find_ufos=$PWD/$build/tests/x11/find_ufos
out=$PWD/$build/settings-window-tests
mkdir -p "$out"
source scripts/display.sh
# shellcheck source=scripts/test-user.sh
source scripts/test-user.sh

fail() {
  echo "settings window test: $*" >&2
  [ -z "${home:-}" ] || [ ! -s "$home/window.log" ] || sed 's/^/  window: /' "$home/window.log" >&2
  exit 1
}
[ -x "$program" ] || fail "no $program"

home=$(mirukiwa_test_folder)
session=
window=
cleanup() {
  [ -z "$window" ] || kill "$window" 2>/dev/null || true
  [ -z "${manager:-}" ] || kill "$manager" 2>/dev/null || true
  if [ -n "$session" ]; then
    # The session ends with its waiting shell, and takes its bus and the services it started.
    rm -f "$home/running"
    wait "$session" 2>/dev/null || true
  fi
  mirukiwa_stop_display
  chmod -R u+w "$home" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# The locales of the language cases, made for the test alone (LOCPATH): this machine may have
# no Japanese or German locale installed.
locales=$home/locales
mkdir -p "$locales"
for locale in ja_JP de_DE; do
  localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" 2>/dev/null ||
    [ -d "$locales/$locale.UTF-8" ] || fail "localedef cannot make $locale.UTF-8"
done
chmod -R a+rX "$locales"
cp tests/settings-window/drive.py tests/settings-window/user-manager.py "$home/"
chown -R "$mirukiwa_test_user:" "$home" 2>/dev/null || true

# Room for the window at a scale of 2 too.
mirukiwa_start_display 800x1100x24
config=$home/config
file=$config/mirukiwa/mirukiwa.ini
cat >"$home/session.sh" <<END
echo "\$DBUS_SESSION_BUS_ADDRESS" >"$home/bus"
while [ -e "$home/running" ]; do sleep 0.2; done
END
touch "$home/running"
chown "$mirukiwa_test_user:" "$home/running" "$home/session.sh" 2>/dev/null || true
# GIO's local files only: no file-system daemons for a test.
spawn_as_test_user HOME="$home" XDG_CONFIG_HOME="$config" DISPLAY="$DISPLAY" GIO_USE_VFS=local \
  dbus-run-session -- sh "$home/session.sh" >"$home/session.log" 2>&1 &
session=$!
for _ in $(seq 100); do
  [ -s "$home/bus" ] && break
  sleep 0.1
done
[ -s "$home/bus" ] || fail "no D-Bus session"
session_user() {
  as_test_user HOME="$home" XDG_CONFIG_HOME="$config" DISPLAY="$DISPLAY" GIO_USE_VFS=local \
    DBUS_SESSION_BUS_ADDRESS="$(cat "$home/bus")" LOCPATH="$locales" GDK_BACKEND=x11 "$@"
}
drive() { session_user python3 "$home/drive.py" "$@"; }

# open NAME=VALUE...: starts the window with these in its environment (LANG=C.UTF-8 unless one
# is given), and waits until the accessibility bus shows it.
open_window() {
  mirukiwa_test_exec="exec" session_user LANG=C.UTF-8 "$@" "$program" >"$home/window.log" 2>&1 &
  window=$!
}
# closed: the window's program has ended within 5 s, with exit code 0.
closed() {
  local code=0
  for _ in $(seq 50); do
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$window" 2>/dev/null && return 1
  wait "$window" || code=$?
  window=
  [ "$code" -eq 0 ]
}
# shut: ends the window's program, which a case leaves open.
shut() {
  kill "$window"
  wait "$window" 2>/dev/null || true
  window=
}
# The settings file as a user might have written it by hand, with more than the window's keys.
fixture() {
  mkdir -p "$config/mirukiwa"
  printf '%s\n' "; Mirukiwa, set by hand" "[UFO]" "Count=7" "; the craft" "Colour=green" \
    "[Disp]" "Speed=975" "" "[Linux]" "IdleMinutes=9" "[Elsewhere]" "Key=value" >"$file"
  chown -R "$mirukiwa_test_user:" "$config"
}
field() { python3 -c 'import json, sys; print(json.load(sys.stdin)["fields"][sys.argv[1]])' "$1"; }
has_text() { python3 -c 'import json, sys; sys.exit(sys.argv[1] not in json.load(sys.stdin)["texts"])' "$1"; }

# 1, 2. The file's values, then the typing table and set.
fixture
open_window
shown=$(drive state) || fail "no state"
opened="$(field count <<<"$shown") $(field speed <<<"$shown") $(field idle <<<"$shown")"
[ "$opened" = "7 950 9" ] || fail "it opens with $opened, not 7 950 9 (the file's, the interval at its limit)"
echo "settings window test: opens with the file's values: $opened"
drive typing || fail "typing"
closed || fail "the set button does not close the window"
expected=$(printf '%s\n' "; Mirukiwa, set by hand" "[UFO]" "Count=1" "; the craft" "Colour=green" \
  "[Disp]" "Speed=950" "" "[Linux]" "IdleMinutes=12" "[Elsewhere]" "Key=value")
[ "$(cat "$file")" = "$expected" ] ||
  fail "the set button wrote: $(cat "$file"); not: $expected"
echo "settings window test: set wrote the count 1 (emptied), 950 (typed 975) and 12, the rest kept"

# 3. Enter at once, with no file: the defaults, in a new file.
rm -rf "$config"
open_window
drive enter || fail "enter"
closed || fail "Enter right away does not close the window"
# A new file has the Windows settings file's lines, as the dialog writes it there.
printf '%s\r\n' "[UFO]" "Count=2" "[Disp]" "Speed=200" >"$home/defaults.ini"
cmp -s "$file" "$home/defaults.ini" || fail "Enter with no file wrote: $(od -c "$file" 2>/dev/null)"
echo "settings window test: Enter right away wrote the defaults to a new file"

# 4. Cancel writes nothing.
fixture
cp -p "$file" "$home/before.ini"
open_window
drive cancel || fail "cancel"
closed || fail "cancel does not close the window"
cmp -s "$file" "$home/before.ini" || fail "cancel changed the file: $(cat "$file")"
[ "$(stat -c %Y "$file")" = "$(stat -c %Y "$home/before.ini")" ] || fail "cancel wrote the file"
echo "settings window test: cancel closes and writes nothing"

# 5. A folder the user may not write to, in both languages.
chmod 0555 "$config/mirukiwa"
for failure in "LANG=C.UTF-8|Cannot write to $file" "LANG=ja_JP.UTF-8|$file に書き込めません"; do
  open_window "${failure%%|*}"
  refused=$(drive refused) || fail "refused"
  closed || fail "cancel does not close the window after a refused write"
  has_text "${failure#*|}" <<<"$refused" || fail "the window shows no failure: $refused"
  cmp -s "$file" "$home/before.ini" || fail "the refused write changed the file"
  [ -z "$(find "$config" -name '*.tmp')" ] || fail "the refused write left a file behind"
  echo "settings window test: a refused write shows '${failure#*|}', the file as it was"
done
chmod 0755 "$config/mirukiwa"

# 6. GNOME's blank: shown, with the warning while the idle time does not come first.
session_user gsettings set org.gnome.desktop.session idle-delay 120
session_user gsettings set org.gnome.desktop.screensaver lock-enabled true
session_user gsettings set org.gnome.desktop.screensaver lock-delay 0
open_window XDG_CURRENT_DESKTOP=GNOME
warning="The idle time is not shorter than the desktop's blank, so the saver will not be seen. Make the idle time shorter, or the blank later in the desktop's settings."
blank="GNOME blanks the screen after 2 minutes. The screen locks after 2 minutes."
shown=$(drive state) || fail "no state"
has_text "$blank" <<<"$shown" || fail "GNOME's blank is not shown: $shown"
has_text "$warning" <<<"$shown" || fail "no warning with the idle time 9 against a blank at 2: $shown"
shown=$(drive idle 1) || fail "idle"
has_text "$warning" <<<"$shown" && fail "the warning stays with the idle time 1 against 2: $shown"
shown=$(drive idle 2) || fail "idle"
has_text "$warning" <<<"$shown" || fail "no warning with the idle time equal to the blank: $shown"
import -window root "$out/window-blank.png"
shut
echo "settings window test: '$blank' shown, and the warning while the idle time is not shorter"
# With no idle time in the file the window shows the one the saver takes, a minute before the
# blank, and set leaves the file without one.
session_user gsettings set org.gnome.desktop.session idle-delay 300
rm -rf "$config/mirukiwa"
open_window XDG_CURRENT_DESKTOP=GNOME
shown=$(drive state) || fail "no state"
[ "$(field idle <<<"$shown")" = 4 ] || fail "the idle time before a blank at 5 minutes shows as $(field idle <<<"$shown")"
has_text "$warning" <<<"$shown" && fail "a warning with the saver's own idle time: $shown"
drive enter || fail "enter"
closed || fail "Enter does not close the window"
grep -q "Idle" "$file" && fail "an idle time the user did not set was written: $(cat "$file")"
echo "settings window test: the idle time follows GNOME's blank (4 minutes) and is not written"

# 7. The preview: whole craft of the sheet, one at a count of 1, then more with a count of 10.
# craft_shown N: prints the craft that find_ufos sees on the screen once it sees N or more.
craft_shown() {
  local found
  for _ in $(seq 20); do
    found=$(DISPLAY=$DISPLAY "$find_ufos" "$1") && echo "$found" && return 0
    sleep 0.2
  done
  return 1
}
fixture
sed -i 's/^Count=7$/Count=1/' "$file"
open_window
drive state >/dev/null || fail "no state"
one=$(craft_shown 1) || fail "the preview shows no whole craft"
[ "$(grep -c "^cell" <<<"$one")" -eq 1 ] || fail "the preview of one UFO shows $one"
drive count 10 >/dev/null || fail "count"
many=$(craft_shown 4) || fail "the preview shows fewer than 4 whole craft at a count of 10"
echo "settings window test: the preview flies 1 whole craft at 1, then $(grep -c "^cell" <<<"$many") at 10"
import -window root "$out/window-en.png"
shut
# At GTK's scale 2 the window's units are two screen pixels each.
open_window GDK_SCALE=2
read -r x y width height <<<"$(drive preview)" || fail "no preview"
sleep 1.5
import -window root "$out/window-scale2.png"
blocks=$(convert "$out/window-scale2.png" -crop "$((2 * width))x$((2 * height))+$((2 * x))+$((2 * y))" \
  ppm:- | python3 tests/settings-window/blocks.py 2) || fail "at scale 2 the preview shows $blocks"
echo "settings window test: at scale 2 the preview is drawn in whole 2 x 2 blocks: $blocks"
shut

# 8, 9. The texts by locale, and no switch outside a Wayland session with a user manager.
languages=(
  "LANG=ja_JP.UTF-8 XDG_CURRENT_DESKTOP=GNOME|ja"
  "LANG=C|en"
  "LANG=POSIX|en"
  "LANG=de_DE.UTF-8|en"
  "LANG=C LANGUAGE=ja|en"
  "LANG=de_DE.UTF-8 LANGUAGE=ja|ja"
  "LANG=de_DE.UTF-8 LANGUAGE=fr:ja|ja"
  "LANG=ja_JP.UTF-8 LANGUAGE=en|en"
  "LC_ALL=ja_JP.UTF-8 LANG=C|ja"
  "LC_MESSAGES=ja_JP.UTF-8|ja"
  "LANG=ja_JP.UTF-8 WAYLAND_DISPLAY=wayland-0|ja"
)
for case in "${languages[@]}"; do
  read -ra environment <<<"${case%|*}"
  open_window "${environment[@]}"
  shown=$(drive state) || fail "no state"
  if [ "${case#*|}" = ja ]; then
    title="UFOの数と表示速度の設定" buttons='["設　定", "キャンセル"]'
  else
    title="Settings for the number of UFOs and the display speed" buttons='["Set", "Cancel"]'
  fi
  python3 -c '
import json, sys
shown = json.loads(sys.argv[1])
sys.exit(shown["title"] != sys.argv[2] or shown["buttons"] != json.loads(sys.argv[3])
         or shown["switch"])' "$shown" "$title" "$buttons" || fail "${case%|*} shows $shown"
  if [ "$case" = "LANG=ja_JP.UTF-8 XDG_CURRENT_DESKTOP=GNOME|ja" ]; then
    # The preview starts black, as the saver does, and shows its first frame one interval on.
    sleep 2
    import -window root "$out/window-ja.png"
  fi
  shut
done
echo "settings window test: the texts of ${#languages[@]} locale cases, Japanese only where the" \
  "messages are; no switch without a user manager"

# 10. The switch in a Wayland session whose user manager answers.
mkdir -p "$home/bin"
cat >"$home/bin/systemctl" <<END
#!/bin/sh
echo "\$*" >>"$home/systemctl.log"
if [ -e "$home/systemctl-fails" ]; then
  echo "Failed to disable unit: Access denied" >&2
  exit 1
fi
END
chmod 755 "$home/bin/systemctl"
chown -R "$mirukiwa_test_user:" "$home/bin"
mirukiwa_test_exec="exec" session_user python3 "$home/user-manager.py" disabled >"$home/manager.log" 2>&1 &
manager=$!
for _ in $(seq 50); do
  grep -q ready "$home/manager.log" && break
  sleep 0.1
done
grep -q ready "$home/manager.log" || fail "the stand-in user manager does not start"
open_window WAYLAND_DISPLAY=wayland-0 PATH="$home/bin:/usr/bin:/bin"
on() { python3 -c 'import json, sys; sys.exit(not json.load(sys.stdin)["switch on"])'; }
shown=$(drive state) || fail "no state"
python3 -c 'import json, sys; sys.exit(not json.load(sys.stdin)["switch"])' <<<"$shown" ||
  fail "no switch in a Wayland session with a user manager: $shown"
on <<<"$shown" && fail "the switch is on for a unit that is off"
on <<<"$(drive toggle)" || fail "the switch does not stay on"
[ "$(cat "$home/systemctl.log")" = "--user enable --now mirukiwa-wayland.service" ] ||
  fail "the switch ran systemctl $(cat "$home/systemctl.log")"
touch "$home/systemctl-fails"
shown=$(drive toggle) || fail "toggle"
on <<<"$shown" || fail "the switch stays off after systemctl refused: $shown"
has_text "systemctl failed: Failed to disable unit: Access denied" <<<"$shown" ||
  fail "the refusal is not shown: $shown"
[ "$(tail -n 1 "$home/systemctl.log")" = "--user disable --now mirukiwa-wayland.service" ] ||
  fail "the switch ran systemctl $(tail -n 1 "$home/systemctl.log")"
import -window root "$out/window-switch.png"
shut
kill "$manager"
wait "$manager" 2>/dev/null || true
manager=
echo "settings window test: the switch runs systemctl --user enable --now and disable --now," \
  "and a refusal is shown with the switch back on"
