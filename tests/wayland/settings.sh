#!/usr/bin/env bash
# mirukiwa-wayland on the user's settings file, on headless sway as the test user (scripts/
# sway.sh), under the test seam so that the screen is the core's frame:
#   1. a file it cannot read (a folder in its place, no permission, NUL bytes, invalid UTF-8,
#      larger than 64 KiB, a link loop): one line on stderr, the default two UFOs on the
#      screen, and the config folder as it was (nothing made, written or touched);
#   2. a good file with Count=7: seven UFOs; --count 3 beside it: the command line wins;
#   3. --idle: the first show has the file's seven UFOs; the file changed to Count=3 while the
#      saver shows, the next show has three, without a restart; a file it cannot read at a
#      show is said once, not again at the next.
# Captures are left in build/native/wayland-settings/. Run as root, after the native build.
#
#   tests/wayland/settings.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
# shellcheck source=scripts/sway.sh
source scripts/sway.sh
# shellcheck source=tests/wayland/idle-checks.sh
source tests/wayland/idle-checks.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh
client_programs "$build" wayland-settings
# shellcheck source=tests/linux/hostile-settings.sh
source tests/linux/hostile-settings.sh

pids=()
folders=()
cleanup() {
  end_clients
  mirukiwa_stop_compositor
  rm -rf "${folders[@]}"
}
trap cleanup EXIT
fail() {
  echo "wayland settings test: $*" >&2
  exit 1
}
say() { echo "wayland settings test: $*"; }

# held NAME COUNT: waits up to 10 s until the client NAME has told of COUNT held frames.
held() {
  idle_shows "$out/$1.out" "$2" || fail "$1: not held $2 times (stderr: $(cat "$out/$1.err"))"
}
# matches NAME COUNT: whether the screen is the core's 640 x 480 frame 2 of seed 13 with COUNT
# UFOs; the compositor may show the first frames late, so a few captures are tried.
matches() {
  for _ in $(seq 10); do
    as_wayland_user grim -t ppm - >"$out/$1.ppm" &&
      "$check" "$out/$1.ppm" "$2" 13 2 640 480 1 >"$out/$1.check" 2>&1 && return 0
    sleep 0.2
  done
  cat "$out/$1.check" >&2
  return 1
}
# shows NAME FOLDER COUNT [OPTION...]: runs the client on the settings in FOLDER and checks that
# the screen is the core's frame of COUNT UFOs; it is ended afterwards.
shows() {
  local name=$1 folder=$2 count=$3
  shift 3
  client_env=(XDG_CONFIG_HOME="$folder")
  start_client "$name" --test-seed 13 --test-frames 2 "$@"
  held "$name" 1
  matches "$name" "$count" || fail "$name: the screen is not the core's frame of $count UFOs"
  signalled "$started" TERM
}

mirukiwa_start_sway 640x480 || fail "sway did not start"

# 1. Files it cannot read.
hostile_settings_table shows "wayland settings test"

# 2. A good file, and the command line over it.
good_settings_checks shows "wayland settings test"

# 3. --idle reads the file again before each show.
client_env=(XDG_CONFIG_HOME="$folder")
start_client idle --idle 1 --test-seed 13 --test-frames 2
idler=$started
held idle 1
matches idle-first 7 || fail "idle: the first show is not the file's seven UFOs"
printf '[UFO]\nCount=3\n[Disp]\nSpeed=100\n' | as_test_user tee "$folder/mirukiwa/mirukiwa.ini" >/dev/null
mirukiwa_compositor_key a
idle_hidden "$idler" || fail "idle: a key did not hide the saver"
held idle 2
matches idle-second 3 || fail "idle: the next show does not have the file's new three UFOs"
# Unreadable now: said once over two shows, with the defaults.
# shellcheck disable=SC2016  # expanded by the inner shell
as_test_user sh -c 'printf "\000" >>"$1"' sh "$folder/mirukiwa/mirukiwa.ini"
mirukiwa_compositor_key a
idle_hidden "$idler" || fail "idle: a key did not hide the saver"
held idle 3
matches idle-third 2 || fail "idle: the show after the file broke is not the default two UFOs"
mirukiwa_compositor_key a
idle_hidden "$idler" || fail "idle: a key did not hide the saver"
held idle 4
one_settings_line "$out/idle.err" "$folder" || fail "idle: stderr is not one line: $(cat "$out/idle.err")"
signalled "$idler" TERM
say "--idle shows the file's seven UFOs, three at the next show once the file says so, and the" \
  "defaults with one line once it cannot be read"
