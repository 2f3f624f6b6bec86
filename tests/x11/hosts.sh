#!/usr/bin/env bash
# The lines that README.md and docs/linux.md give for the X11 hosts, run as they are written
# there, on the installed package: each host runs as the test user (scripts/test-user.sh), in a
# throw-away home, on a virtual X server of its own. A line is the fenced block after the
# comment `<!-- checked: NAME -->`; every copy of a block in the two files must be the same.
#   1. xscreensaver: the block is a new user's whole ~/.xscreensaver. After
#      xscreensaver-command -activate, the installed mirukiwa runs below the daemon and the
#      screen shows the sheet's craft, whole.
#   2. xsecurelock: the line, run by sh: the installed mirukiwa runs below it, in the window
#      xsecurelock gives it (XSCREENSAVER_WINDOW, a window over the whole screen that is not the
#      root), and the screen shows the craft.
#   3. xautolock: the line, run by sh, then xautolock -locknow: the same as 2, below xautolock.
# The screens are left in BUILD/x11-tests/hosts-NAME.png. Run as root with the packages
# installed (tests/x11/package.sh runs it so).
#
#   tests/x11/hosts.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
find_ufos=$PWD/$build/tests/x11/find_ufos
out=$PWD/$build/x11-tests
program=/usr/libexec/xscreensaver/mirukiwa
mkdir -p "$out"
source scripts/display.sh
# shellcheck source=scripts/test-user.sh
source scripts/test-user.sh
# shellcheck source=tests/x11/daemon-hack.sh
source tests/x11/daemon-hack.sh

home=
started=()
trap stop_host EXIT
fail() {
  echo "hosts test: $*" >&2
  exit 1
}
[ -x "$program" ] || fail "no $program: install the package first"

# block NAME: the lines of the block NAME, the same in every copy of README.md and docs/linux.md.
block() {
  local copy
  rm -f "$out/block-$1".*
  awk -v mark="<!-- checked: $1 -->" -v to="$out/block-$1" '
    $0 == mark { found = 1; next }
    found && /^```/ {
      if (inside) { close(to "." copies); found = 0; inside = 0 } else { inside = 1; copies++ }
      next
    }
    inside { print > (to "." copies) }' README.md docs/linux.md
  [ -f "$out/block-$1.1" ] || fail "no block 'checked: $1' in README.md or docs/linux.md"
  for copy in "$out/block-$1".*; do
    cmp -s "$copy" "$out/block-$1.1" || fail "the copies of the block '$1' differ"
  done
  cat "$out/block-$1.1"
}

# start_host: a display and a new home of the host's own, and as_user to run commands there.
start_host() {
  home=$(mirukiwa_test_folder)
  mirukiwa_start_display 640x480x24
}
as_user() { as_test_user HOME="$home" DISPLAY="$DISPLAY" "$@"; }
# The host and what it started (xsecurelock outlives the shell that ran it), by their PIDs.
stop_host() {
  local pid below=()
  for pid in "${started[@]}"; do
    mapfile -t -O "${#below[@]}" below < <(hacks_of "$pid")
  done
  for pid in "${started[@]}" "${below[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  started=()
  mirukiwa_stop_display
  [ -z "$home" ] || rm -rf "$home"
  home=
}

# installed_hack TOP: the installed mirukiwa below the process TOP, in `hack`.
installed_hack() {
  hack=
  for _ in $(seq 100); do
    hack=$(hacks_of "$1" mirukiwa | head -n 1)
    [ -n "$hack" ] && break
    sleep 0.1
  done
  [ -n "$hack" ] || return 1
  [ "$(readlink "/proc/$hack/exe")" = "$program" ] || fail "the host runs $(readlink "/proc/$hack/exe")"
}

# 1. XScreenSaver.
start_host
block xscreensaver >"$home/.xscreensaver"
chown "$mirukiwa_test_user" "$home/.xscreensaver"
mirukiwa_test_exec=exec as_user xscreensaver >"$out/hosts-xscreensaver.log" 2>&1 &
started+=("$!")
for _ in $(seq 50); do
  as_user xscreensaver-command -time >/dev/null 2>&1 && break
  sleep 0.1
done
as_user xscreensaver-command -activate >/dev/null 2>>"$out/hosts-xscreensaver.log" ||
  fail "the daemon does not answer"
installed_hack "${started[0]}" || fail "no mirukiwa runs below xscreensaver after -activate"
found=$(shows_ufos "$find_ufos" "$out/hosts-xscreensaver.png") ||
  fail "xscreensaver's mirukiwa shows no UFO (see $out/hosts-xscreensaver.png)"
echo "hosts test: the README's ~/.xscreensaver as a new user's file: -activate runs $program: $found"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
stop_host

# locked_by NAME TOP: the installed mirukiwa below TOP, drawing in the window xsecurelock gave it.
locked_by() {
  local window root
  installed_hack "$2" || fail "$1: no mirukiwa runs below it"
  window=$(window_of "$hack")
  root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  [ -n "$window" ] || fail "$1: mirukiwa has no XSCREENSAVER_WINDOW"
  [ "$((window))" -ne "$((root))" ] || fail "$1: mirukiwa draws on the root window"
  xwininfo -id "$window" | grep -q "Map State: IsViewable" || fail "$1: its window is not shown"
  xwininfo -id "$window" | grep -q "Width: 640" || fail "$1: its window is not the screen's width"
  found=$(shows_ufos "$find_ufos" "$out/hosts-$1.png") ||
    fail "$1: mirukiwa shows no UFO (see $out/hosts-$1.png)"
  echo "hosts test: $1 with the README's line runs $program in its window $(printf 0x%x "$window"): $found"
}

# 2. xsecurelock.
start_host
line=$(block xsecurelock)
mirukiwa_test_exec=exec as_user sh -c "$line" >"$out/hosts-xsecurelock.log" 2>&1 &
started+=("$!")
locked_by xsecurelock "${started[0]}"
stop_host

# 3. xautolock, whose line ends with & as in a session's start script: the shell waits for it.
start_host
line=$(block xautolock)
mirukiwa_test_exec=exec as_user sh -c "$line
wait" >"$out/hosts-xautolock.log" 2>&1 &
started+=("$!")
sleep 1
as_user xautolock -locknow || fail "xautolock -locknow: no xautolock answers"
locked_by xautolock "${started[0]}"
as_user xautolock -exit >/dev/null 2>&1 || true
stop_host
