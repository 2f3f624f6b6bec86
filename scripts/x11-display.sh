# shellcheck shell=bash
# Sourced by the Linux run, test and measuring scripts: starts a virtual X server of their own
# on a display number it picks itself (Xvfb -displayfd), and stops it by its process id.
#
#   mirukiwa_x11_display [WxHxD]    starts it (default 1920x1080x24), exports DISPLAY and sets
#                                   MIRUKIWA_X11_XVFB_PID
#   mirukiwa_x11_stop_display       stops it
mirukiwa_x11_display() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1080x24}" -nolisten tcp -noreset \
    3>"$number_file" >/dev/null 2>&1 &
  MIRUKIWA_X11_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$number_file" ]; then
    echo "no virtual X server" >&2
    rm -f "$number_file"
    return 1
  fi
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  rm -f "$number_file"
}

mirukiwa_x11_stop_display() {
  if [ -n "${MIRUKIWA_X11_XVFB_PID:-}" ]; then
    kill "$MIRUKIWA_X11_XVFB_PID" 2>/dev/null || true
    wait "$MIRUKIWA_X11_XVFB_PID" 2>/dev/null || true
    MIRUKIWA_X11_XVFB_PID=
  fi
}
