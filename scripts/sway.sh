# shellcheck shell=bash
# Sourced by the scripts that need a Wayland compositor: sway on its headless backend (pixman
# rendering, no input devices, no Xwayland), in a runtime folder of its own (mode 0700). sway
# and the clients the scripts start on it run as the test user (scripts/test-user.sh).
#
# mirukiwa_start_sway [WxH]: starts it with one output, HEADLESS-1, of that mode (1920x1080 by
# default) and returns once it takes commands; its PID is in MIRUKIWA_SWAY_PID, its runtime
# folder in MIRUKIWA_WAYLAND_RUNTIME, its log in $MIRUKIWA_WAYLAND_RUNTIME/sway.log.
# mirukiwa_stop_sway: ends sway by its PID and removes the runtime folder.
# as_wayland_user, spawn_as_wayland_user and the mirukiwa_compositor_ functions as in
# scripts/compositor.sh (as_wayland_user adds SWAYSOCK). The seat has no pointer; a key is
# typed by wtype, whose keyboard exists only while it runs, so it waits 300 ms first for the
# clients to take the new keyboard.
# shellcheck source=scripts/compositor.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor.sh"

mirukiwa_start_sway() {
  MIRUKIWA_WAYLAND_RUNTIME=$(mirukiwa_test_folder) || return 1
  MIRUKIWA_COMPOSITOR=sway MIRUKIWA_SWAY_PID=""
  # White where no client draws; no borders, bar or Xwayland.
  cat >"$MIRUKIWA_WAYLAND_RUNTIME/config" <<END
xwayland disable
default_border none
output * bg #ffffff solid_color
output HEADLESS-1 mode ${1:-1920x1080}
END
  MIRUKIWA_WAYLAND_DISPLAY="" MIRUKIWA_SWAYSOCK="" MIRUKIWA_WAYLAND_BUS="" MIRUKIWA_WAYLAND_HOME=""
  spawn_as_wayland_user env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$MIRUKIWA_WAYLAND_RUNTIME/config" >"$MIRUKIWA_WAYLAND_RUNTIME/sway.log" 2>&1 &
  MIRUKIWA_SWAY_PID=$!
  local socket ipc
  for _ in $(seq 100); do
    socket=$(find "$MIRUKIWA_WAYLAND_RUNTIME" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n')
    ipc=$(find "$MIRUKIWA_WAYLAND_RUNTIME" -maxdepth 1 -type s -name 'sway-ipc.*' -print)
    if [ -n "$socket" ] && [ -n "$ipc" ]; then
      MIRUKIWA_WAYLAND_DISPLAY=$socket MIRUKIWA_SWAYSOCK=$ipc
      as_wayland_user swaymsg -t get_version >/dev/null 2>&1 && return 0
    fi
    kill -0 "$MIRUKIWA_SWAY_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "sway did not start:" >&2
  tail -n 20 "$MIRUKIWA_WAYLAND_RUNTIME/sway.log" >&2
  mirukiwa_stop_sway
  return 1
}

mirukiwa_stop_sway() {
  MIRUKIWA_COMPOSITOR=""
  mirukiwa_end "${MIRUKIWA_SWAY_PID:-}"
  MIRUKIWA_SWAY_PID=""
  mirukiwa_compositor_forget
}

mirukiwa_sway_key() {
  if [ "${#1}" -eq 1 ]; then
    as_wayland_user wtype -s 300 "$1"
  else
    as_wayland_user wtype -s 300 -k "$1"
  fi
}

mirukiwa_sway_motion() {
  echo "headless sway has no pointer" >&2
  return 1
}

mirukiwa_sway_capture() { as_wayland_user grim - >"$1"; }
