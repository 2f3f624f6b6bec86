# shellcheck shell=bash
# Sourced by the scripts that test on weston: weston with its X11 backend (pixman rendering) on
# a virtual X server of its own, as the test user, with the interfaces of scripts/compositor.sh
# (MIRUKIWA_COMPOSITOR=weston). Its headless backend has no seat; on X11 each output is an X
# window, and X input to it is weston's input.
#
# mirukiwa_start_weston [WxH] [OUTPUTS]: starts it with OUTPUTS outputs (1 by default) of that
# size (1920x1080 by default), their windows side by side on an X screen just large enough, the
# X focus and the pointer on the first, and returns once its desktop is shown; its PID is in
# MIRUKIWA_WESTON_PID, its X display in MIRUKIWA_WESTON_X, its log in
# $MIRUKIWA_WAYLAND_RUNTIME/weston.log. The desktop is solid magenta where no client draws,
# with no panel, no screen lock and no idle time.
# mirukiwa_stop_weston: ends it by its PID, then its X server.
#
# Keys and pointer motion are xdotool's on that X display (key names are X keysyms), and the
# capture is the X screen's.
# shellcheck source=scripts/compositor.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor.sh"
# shellcheck source=scripts/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

mirukiwa_weston_x() { DISPLAY=$MIRUKIWA_WESTON_X "$@"; }

mirukiwa_start_weston() {
  local size=${1:-1920x1080} outputs=${2:-1} runtime width height windows window first shown i _
  width=${size%x*} height=${size#*x}
  mirukiwa_compositor_folder || return 1
  runtime=$MIRUKIWA_WAYLAND_RUNTIME
  MIRUKIWA_COMPOSITOR=weston MIRUKIWA_WESTON_PID="" MIRUKIWA_WESTON_X_PID=""
  MIRUKIWA_WAYLAND_DISPLAY="" MIRUKIWA_WAYLAND_BUS="" MIRUKIWA_SWAYSOCK=""
  MIRUKIWA_X_LOG=$runtime/x.log mirukiwa_x_server Xvfb -screen 0 \
    "$((width * outputs))x${height}x24" -nolisten tcp -noreset || return 1
  MIRUKIWA_WESTON_X_PID=$MIRUKIWA_X_PID MIRUKIWA_WESTON_X=$MIRUKIWA_X_DISPLAY
  as_wayland_user tee "$runtime/weston.ini" >/dev/null <<'END'
[core]
idle-time=0

[shell]
background-color=0xffff00ff
panel-position=none
locking=false
END
  spawn_as_wayland_user env DISPLAY="$MIRUKIWA_WESTON_X" weston --backend=x11-backend.so \
    --use-pixman --width="$width" --height="$height" --output-count="$outputs" \
    --socket=wayland-0 --config="$runtime/weston.ini" >"$runtime/weston.log" 2>&1 &
  MIRUKIWA_WESTON_PID=$!
  for _ in $(seq 100); do
    # Its windows by their class; their names (on _NET_WM_NAME only) say which output is which.
    windows=$(mirukiwa_weston_x xdotool search --class '^Weston Compositor$' 2>/dev/null || true)
    if [ -S "$runtime/wayland-0" ] && [ "$(wc -w <<<"$windows")" -eq "$outputs" ]; then
      for window in $windows; do
        i=$(mirukiwa_weston_x xdotool getwindowname "$window" | sed 's/.* - screen//')
        mirukiwa_weston_x xdotool windowmove "$window" $((i * width)) 0
        [ "$i" -ne 0 ] || first=$window
      done
      mirukiwa_weston_x xdotool windowfocus "$first" mousemove $((width / 2)) $((height / 2))
      MIRUKIWA_WAYLAND_DISPLAY=wayland-0
      break
    fi
    kill -0 "$MIRUKIWA_WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  # Up once the desktop's background shows on every output (in a corner, away from the pointer).
  for _ in $(seq 100); do
    [ -n "$MIRUKIWA_WAYLAND_DISPLAY" ] || break
    shown=0
    for i in $(seq 0 $((outputs - 1))); do
      mirukiwa_weston_x import -window root -crop "1x1+$((i * width))+$((height - 1))" -depth 8 txt:- \
        2>/dev/null | grep -q '#FF00FF' && shown=$((shown + 1))
    done
    [ "$shown" -eq "$outputs" ] && return 0
    sleep 0.1
  done
  echo "weston did not start:" >&2
  tail -n 20 "$runtime/weston.log" >&2
  mirukiwa_stop_weston
  return 1
}

mirukiwa_weston_key() { mirukiwa_weston_x xdotool key "$1"; }
mirukiwa_weston_motion() { mirukiwa_weston_x xdotool mousemove_relative -- "$1" "$2"; }
mirukiwa_weston_capture() { mirukiwa_weston_x import -window root "$1"; }

mirukiwa_stop_weston() {
  MIRUKIWA_COMPOSITOR=""
  mirukiwa_end "${MIRUKIWA_WESTON_PID:-}"
  mirukiwa_end "${MIRUKIWA_WESTON_X_PID:-}"
  MIRUKIWA_WESTON_PID="" MIRUKIWA_WESTON_X_PID="" MIRUKIWA_WESTON_X=""
  mirukiwa_compositor_forget
}
