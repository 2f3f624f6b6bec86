#!/usr/bin/env bash
# mirukiwa-wayland --idle, with no idle time on its command line or in its settings file, on
# GNOME Shell with GNOME's own blank and lock settings scaled down from 5 minutes to 2
# (org.gnome.desktop.session idle-delay 120, org.gnome.desktop.screensaver lock-enabled true
# and lock-delay 0), and the real session manager beside it, which sets the session idle at the
# idle-delay and so brings the shell's shield (made with the rig's stand-in for the display
# manager's answer, scripts/gnome.sh): the saver shows a minute before the shield (at about
# 60 s), in the core's frame, and stays on the screen until the shield takes the keyboard from
# it and it hides (at about 120 s); the screen is then the shield's, and --idle goes on. About
# 2 minutes and a half, most of it waiting: it can run beside other tests. Captures are left in build/native/wayland-gnome-defaults/. Run as root,
# after the native build.
#
#   tests/wayland/gnome-defaults.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
# shellcheck source=scripts/gnome.sh
source scripts/gnome.sh
# shellcheck source=tests/wayland/idle-checks.sh
source tests/wayland/idle-checks.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh
client_programs "$build" wayland-gnome-defaults

pids=()
cleanup() {
  end_clients
  mirukiwa_stop_compositor
}
trap cleanup EXIT
fail() {
  echo "wayland gnome defaults test: $*" >&2
  exit 1
}
say() { echo "wayland gnome defaults test: $*"; }

MIRUKIWA_GNOME_SETTINGS="[org/gnome/desktop/session]
idle-delay=uint32 120

[org/gnome/desktop/screensaver]
lock-enabled=true
lock-delay=uint32 0"
MIRUKIWA_GNOME_SHIELD=yes
mirukiwa_start_gnome 640x480 || fail "GNOME Shell did not start"
mirukiwa_gnome_overview off
mirukiwa_start_gnome_session || fail "no session manager"
pids+=("$MIRUKIWA_GNOME_SESSION_MANAGER_PID")
# GNOME's session: its settings as the shell has them, its name for the desktop.
client_env=(XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile)
start_client idle --idle --test-seed 13 --test-frames 2
idler=$started
[ "$(idle_source "$out/idle.out")" = org.gnome.Mutter.IdleMonitor ] ||
  fail "the idle source is not Mutter's: $(cat "$out/idle.out" "$out/idle.err")"
# The idle time counts from this key, for the saver and the session manager alike.
mirukiwa_compositor_key Tab
begun=$(idle_now_ms)
shown=
hidden=
while [ -z "$hidden" ]; do
  now=$(($(idle_now_ms) - begun))
  [ "$now" -lt 150000 ] || fail "still shown or never hidden after 150 s (shown at ${shown:-never} ms)"
  kill -0 "$idler" 2>/dev/null || fail "--idle ended: $(cat "$out/idle.err")"
  buffers=$(idle_buffers "$idler")
  if [ -z "$shown" ] && [ "$buffers" -gt 0 ]; then
    shown=$now
    if [ "$shown" -lt 59000 ] || [ "$shown" -gt 63000 ]; then fail "shown after $shown ms, not at 60 s"; fi
    for _ in $(seq 10); do
      mirukiwa_compositor_capture "$out/shown.png" && convert "$out/shown.png" -alpha off "$out/shown.ppm" &&
        "$check" "$out/shown.ppm" 2 13 2 640 480 1 >"$out/shown.check" 2>&1 && break
      sleep 0.2
    done
    grep -q "pixel for pixel" "$out/shown.check" || fail "the screen is not the core's frame: $(cat "$out/shown.check")"
  elif [ -n "$shown" ] && [ "$buffers" -eq 0 ]; then
    hidden=$now
  elif [ -n "$shown" ] && [ "$now" -ge 110000 ] && [ ! -f "$out/before-shield.png" ]; then
    # Ten seconds before the shield it is still the saver on the screen.
    mirukiwa_compositor_capture "$out/before-shield.png"
    convert "$out/before-shield.png" -alpha off "$out/before-shield.ppm"
    "$check" "$out/before-shield.ppm" 2 13 2 640 480 1 >"$out/before-shield.check" 2>&1 ||
      fail "at $now ms the screen is not the saver: $(cat "$out/before-shield.check")"
  fi
  sleep 0.2
done
[ "$hidden" -ge 118000 ] || fail "hidden at $hidden ms, before the shield at 120 s"
sleep 1
mirukiwa_compositor_capture "$out/shield.png" || fail "no capture of the shield"
# The shield's curtain is black from edge to edge.
[ "$(convert "$out/shield.png" -alpha off -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ] ||
  fail "the screen after the saver is not the shield's black curtain (see $out/shield.png)"
kill -0 "$idler" 2>/dev/null || fail "--idle ended with the shield: $(cat "$out/idle.err")"
[ -f "$out/before-shield.png" ] || fail "no capture before the shield"
say "GNOME's idle-delay 120: the saver shows after $shown ms and stays until the shield takes it" \
  "at $hidden ms; --idle goes on"
