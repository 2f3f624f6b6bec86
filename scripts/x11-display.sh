# shellcheck shell=bash
# Sourced by the Linux run, test and measuring scripts: starts a virtual X server of their own
# on a display number it picks itself (scripts/display.sh), and stops it by its process id.
#
#   mirukiwa_x11_display [WxHxD]    starts it (default 1920x1080x24), exports DISPLAY and sets
#                                   MIRUKIWA_X11_XVFB_PID
#   mirukiwa_x11_stop_display       stops it
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

mirukiwa_x11_display() {
  if ! mirukiwa_x_server Xvfb -screen 0 "${1:-1920x1080x24}" -nolisten tcp -noreset; then
    echo "no virtual X server" >&2
    return 1
  fi
  MIRUKIWA_X11_XVFB_PID=$MIRUKIWA_X_PID
  export DISPLAY=$MIRUKIWA_X_DISPLAY
}

mirukiwa_x11_stop_display() {
  if [ -n "${MIRUKIWA_X11_XVFB_PID:-}" ]; then
    kill "$MIRUKIWA_X11_XVFB_PID" 2>/dev/null || true
    wait "$MIRUKIWA_X11_XVFB_PID" 2>/dev/null || true
    MIRUKIWA_X11_XVFB_PID=
  fi
}
