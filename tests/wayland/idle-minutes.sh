#!/usr/bin/env bash
# mirukiwa-wayland --idle with no seconds on its command line takes the idle time of the user's
# settings file ([Linux] IdleMinutes), and reads it again for each new wait: on headless sway as
# the test user (scripts/sway.sh), with IdleMinutes=1 the saver shows a minute after the last
# key, in the core's frame; the file then changed to IdleMinutes=1440 while it shows, a key
# hides it, and 70 s later it has not shown again, where the old minute would have shown it.
# About 2 minutes and a quarter, most of it waiting: it can run beside other tests. Captures are
# left in build/native/wayland-idle-minutes/. Run as root, after the native build.
#
#   tests/wayland/idle-minutes.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
# shellcheck source=scripts/sway.sh
source scripts/sway.sh
# shellcheck source=tests/wayland/idle-checks.sh
source tests/wayland/idle-checks.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh
client_programs "$build" wayland-idle-minutes
# shellcheck source=tests/linux/hostile-settings.sh
source tests/linux/hostile-settings.sh

pids=()
folder=
cleanup() {
  end_clients
  mirukiwa_stop_compositor
  [ -z "$folder" ] || rm -rf "$folder"
}
trap cleanup EXIT
fail() {
  echo "wayland idle minutes test: $*" >&2
  exit 1
}

mirukiwa_start_sway 640x480 || fail "sway did not start"
folder=$(make_settings none)
printf '[UFO]\nCount=4\n[Linux]\nIdleMinutes=1\n' |
  as_test_user tee "$folder/mirukiwa/mirukiwa.ini" >/dev/null
client_env=(XDG_CONFIG_HOME="$folder")
start_client idle --idle --test-seed 13 --test-frames 2
idler=$started
mirukiwa_compositor_key Tab
begun=$(idle_now_ms)
for _ in $(seq 700); do
  [ "$(idle_held "$out/idle.out")" -ge 1 ] && break
  sleep 0.1
done
shown=$(($(idle_now_ms) - begun))
[ "$(idle_held "$out/idle.out")" -ge 1 ] || fail "not shown after $shown ms: $(cat "$out/idle.err")"
if [ "$shown" -lt 59000 ] || [ "$shown" -gt 63000 ]; then fail "shown after $shown ms, not at 60 s"; fi
for _ in $(seq 10); do
  as_wayland_user grim -t ppm - >"$out/shown.ppm" &&
    "$check" "$out/shown.ppm" 4 13 2 640 480 1 >"$out/shown.check" 2>&1 && break
  sleep 0.2
done
grep -q "pixel for pixel" "$out/shown.check" || fail "the screen is not the core's frame of 4 UFOs"
printf '[UFO]\nCount=4\n[Linux]\nIdleMinutes=1440\n' |
  as_test_user tee "$folder/mirukiwa/mirukiwa.ini" >/dev/null
mirukiwa_compositor_key a
idle_hidden "$idler" || fail "a key did not hide the saver"
sleep 70
[ "$(idle_held "$out/idle.out")" -eq 1 ] || fail "shown again within 70 s: the old idle time held"
kill -0 "$idler" || fail "--idle ended: $(cat "$out/idle.err")"
signalled "$idler" TERM
echo "wayland idle minutes test: IdleMinutes=1 shows it after $shown ms; changed to 1440 while" \
  "it showed, the next wait took the new time (not shown again in 70 s)"
