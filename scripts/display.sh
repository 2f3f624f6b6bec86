# Sourced by the run and test scripts: gives them an X display. When none is set, starts a
# virtual one (1920 x 1080, 24 bits) and stops it, by its own PID, when the script exits.
mirukiwa_stop_display() {
  if [ -n "${MIRUKIWA_XVFB_PID:-}" ]; then
    kill "$MIRUKIWA_XVFB_PID" 2>/dev/null || true
    wait "$MIRUKIWA_XVFB_PID" 2>/dev/null || true
  fi
}
if [ -z "${DISPLAY:-}" ] || [ -n "${MIRUKIWA_VIRTUAL_DISPLAY:-}" ]; then
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 "${MIRUKIWA_SCREEN:-1920x1080x24}" -nolisten tcp \
    >/dev/null 2>&1 &
  MIRUKIWA_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  trap mirukiwa_stop_display EXIT
fi
