# shellcheck shell=bash
# Sourced by the scripts that test on KWin: kwin_wayland on its virtual backend inside a D-Bus
# session of its own (dbus-run-session), as the test user, with the interfaces of
# scripts/compositor.sh (MIRUKIWA_COMPOSITOR=kwin).
#
# mirukiwa_start_kwin [WxH] [OUTPUTS] [SCALE]: starts it with OUTPUTS outputs (1 by default) of
# that size (1920x1080 by default) side by side, at SCALE (1 by default), and returns once it
# takes clients; its PID is in MIRUKIWA_KWIN_PID, its log in $MIRUKIWA_WAYLAND_RUNTIME/kwin.log.
# mirukiwa_stop_kwin: ends it by its PID, and its session bus with it.
#
# The packaged kwin_wayland carries a file capability (cap_sys_resource) that a container
# without it cannot exec; the user's own copy of the binary carries none, and runs. Keys and
# pointer motion go through KWin's fake input (tests/wayland/FakeInput.cpp, the program
# MIRUKIWA_FAKE_INPUT, built as wayland_fake_input in the native build), which KWin offers only
# when KWIN_WAYLAND_NO_PERMISSION_CHECKS is set; spectacle captures the screen. Where no
# client draws KWin shows black.
# shellcheck source=scripts/compositor.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor.sh"
MIRUKIWA_FAKE_INPUT=${MIRUKIWA_FAKE_INPUT:-$PWD/build/native/tests/wayland/wayland_fake_input}

mirukiwa_start_kwin() {
  local size=${1:-1920x1080} runtime
  if [ ! -x "$MIRUKIWA_FAKE_INPUT" ]; then
    echo "no $MIRUKIWA_FAKE_INPUT: build wayland_fake_input (plasma-wayland-protocols)" >&2
    return 1
  fi
  mirukiwa_compositor_folder || return 1
  runtime=$MIRUKIWA_WAYLAND_RUNTIME
  MIRUKIWA_COMPOSITOR=kwin MIRUKIWA_KWIN_PID=""
  as_wayland_user cp /usr/bin/kwin_wayland "$runtime/kwin_wayland" || return 1
  mirukiwa_start_session "$runtime/kwin.log" env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    "$runtime/kwin_wayland" --virtual --socket wayland-0 --width "${size%x*}" \
    --height "${size#*x}" --output-count "${2:-1}" --scale "${3:-1}" --no-lockscreen
  MIRUKIWA_KWIN_SESSION_PID=$MIRUKIWA_SESSION_PID
  # The fake input's first roundtrip is the sign that KWin takes clients.
  if mirukiwa_session_up; then
    MIRUKIWA_KWIN_PID=$MIRUKIWA_SESSION_COMMAND_PID
    mirukiwa_input_start "$MIRUKIWA_FAKE_INPUT" && return 0
  fi
  echo "KWin did not start" >&2
  mirukiwa_stop_kwin
  return 1
}

mirukiwa_kwin_key() { mirukiwa_input key "$1"; }
mirukiwa_kwin_motion() { mirukiwa_input motion "$1" "$2"; }

mirukiwa_kwin_capture() {
  local shot=$MIRUKIWA_WAYLAND_RUNTIME/capture.png
  rm -f "$shot"
  as_wayland_user env QT_QPA_PLATFORM=wayland spectacle -b -n -f -o "$shot" \
    >>"$MIRUKIWA_WAYLAND_RUNTIME/spectacle.log" 2>&1
  [ -s "$shot" ] || {
    echo "spectacle made no capture: $(tail -n 5 "$MIRUKIWA_WAYLAND_RUNTIME/spectacle.log")" >&2
    return 1
  }
  cp "$shot" "$1"
}

mirukiwa_stop_kwin() {
  MIRUKIWA_COMPOSITOR=""
  mirukiwa_input_stop
  mirukiwa_end "${MIRUKIWA_KWIN_PID:-$(mirukiwa_session_command)}"
  # With KWin gone the session ends, and takes its bus with it.
  mirukiwa_end "${MIRUKIWA_KWIN_SESSION_PID:-}"
  MIRUKIWA_KWIN_PID="" MIRUKIWA_KWIN_SESSION_PID=""
  mirukiwa_compositor_forget
}
