# shellcheck shell=bash
# Sourced by the compositor rigs (sway.sh, kwin.sh, gnome.sh, weston.sh): what they share. Each
# rig starts its compositor headless as the test user (scripts/test-user.sh) in a runtime folder
# of its own (mode 0700), returns once it takes clients, and sets MIRUKIWA_COMPOSITOR to its
# name; one compositor at a time per script. Then, whichever it is:
#
# as_wayland_user COMMAND ARGS...: runs a command as the compositor's user, in an otherwise empty
# environment with the compositor's XDG_RUNTIME_DIR and WAYLAND_DISPLAY, its session bus
# (DBUS_SESSION_BUS_ADDRESS) where it has one, SWAYSOCK on sway, and HOME the session's home
# where it has one (/nonexistent otherwise); PATH from MIRUKIWA_WAYLAND_PATH, /usr/bin:/bin by
# default.
# spawn_as_wayland_user COMMAND ARGS... &: the same in the background, where the command takes
# the place of the background shell, so that $! is the command's own PID.
# mirukiwa_compositor_key NAME: presses and releases a key on the compositor's seat (Tab,
# Escape, Return, space, Super_L, Shift_L, a-z).
# mirukiwa_compositor_motion DX DY: moves its pointer by that many pixels.
# mirukiwa_compositor_capture FILE.png: captures the whole screen, every output where the
# compositor places it.
# mirukiwa_stop_compositor: ends it by its PID, with what the rig started beside it, and removes
# the runtime folder. A rig names its compositor as it begins to start it, so that this also
# ends what a start cut short (by the caller's set -e) had started.
#
# For the rigs: MIRUKIWA_WAYLAND_RUNTIME, MIRUKIWA_WAYLAND_DISPLAY (the socket's name),
# MIRUKIWA_WAYLAND_BUS and MIRUKIWA_WAYLAND_HOME; mirukiwa_input_start COMMAND ARGS... starts a
# long-lived input program as the user that reads one command a line and answers each with
# "ok" or "ok VALUE" (the rig's way to keep one virtual keyboard and pointer on the seat, as a
# desktop keeps its own plugged in), and mirukiwa_input LINE sends it one (the VALUE then in
# MIRUKIWA_INPUT_REPLY).
# shellcheck source=scripts/test-user.sh
source "$(dirname "${BASH_SOURCE[0]}")/test-user.sh"

as_wayland_user() {
  local environment=(PATH="${MIRUKIWA_WAYLAND_PATH:-/usr/bin:/bin}"
    XDG_RUNTIME_DIR="$MIRUKIWA_WAYLAND_RUNTIME")
  # Not yet while a compositor starts: sway takes an empty WAYLAND_DISPLAY for one to nest in.
  [ -n "${MIRUKIWA_WAYLAND_DISPLAY:-}" ] && environment+=(WAYLAND_DISPLAY="$MIRUKIWA_WAYLAND_DISPLAY")
  [ -n "${MIRUKIWA_SWAYSOCK:-}" ] && environment+=(SWAYSOCK="$MIRUKIWA_SWAYSOCK")
  [ -n "${MIRUKIWA_WAYLAND_BUS:-}" ] && environment+=(DBUS_SESSION_BUS_ADDRESS="$MIRUKIWA_WAYLAND_BUS")
  [ -n "${MIRUKIWA_WAYLAND_HOME:-}" ] && environment+=(HOME="$MIRUKIWA_WAYLAND_HOME")
  as_test_user "${environment[@]}" "$@"
}

spawn_as_wayland_user() {
  mirukiwa_test_exec="exec" as_wayland_user "$@"
}

mirukiwa_compositor_key() { "mirukiwa_${MIRUKIWA_COMPOSITOR:?no compositor}_key" "$@"; }
mirukiwa_compositor_motion() { "mirukiwa_${MIRUKIWA_COMPOSITOR:?no compositor}_motion" "$@"; }
mirukiwa_compositor_capture() { "mirukiwa_${MIRUKIWA_COMPOSITOR:?no compositor}_capture" "$@"; }
mirukiwa_stop_compositor() {
  [ -n "${MIRUKIWA_COMPOSITOR:-}" ] || return 0
  "mirukiwa_stop_$MIRUKIWA_COMPOSITOR"
  MIRUKIWA_COMPOSITOR=""
}

# The runtime folder and a home in it, both the user's.
mirukiwa_compositor_folder() {
  MIRUKIWA_WAYLAND_RUNTIME=$(mirukiwa_test_folder) || return 1
  MIRUKIWA_WAYLAND_HOME=$MIRUKIWA_WAYLAND_RUNTIME/home
  as_test_user mkdir -m 700 "$MIRUKIWA_WAYLAND_HOME"
}

# mirukiwa_start_session LOG COMMAND ARGS...: starts COMMAND (a compositor, whose socket is to
# be wayland-0) as the user in a D-Bus session of its own (dbus-run-session), its output in LOG,
# where a shell first leaves the session bus's address and its own PID, which becomes
# COMMAND's, in the runtime folder. MIRUKIWA_SESSION_PID is dbus-run-session's.
# mirukiwa_session_up [CONDITION...]: waits up to 20 s until the socket, the bus and the PID
# are there and CONDITION (a command, if given) holds; then sets MIRUKIWA_WAYLAND_DISPLAY,
# MIRUKIWA_WAYLAND_BUS and MIRUKIWA_SESSION_COMMAND_PID. False when the session ends first,
# with the log's end on stderr.
mirukiwa_start_session() {
  local log=$1
  shift
  MIRUKIWA_WAYLAND_DISPLAY="" MIRUKIWA_WAYLAND_BUS="" MIRUKIWA_SWAYSOCK=""
  MIRUKIWA_SESSION_LOG=$log MIRUKIWA_SESSION_COMMAND_PID=""
  spawn_as_wayland_user dbus-run-session -- sh -c \
    'printf %s "$DBUS_SESSION_BUS_ADDRESS" >"$0/bus"; echo $$ >"$0/session.pid"; exec "$@"' \
    "$MIRUKIWA_WAYLAND_RUNTIME" "$@" >"$log" 2>&1 &
  MIRUKIWA_SESSION_PID=$!
}

mirukiwa_session_up() {
  local runtime=$MIRUKIWA_WAYLAND_RUNTIME _
  for _ in $(seq 200); do
    if [ -S "$runtime/wayland-0" ] && [ -s "$runtime/bus" ] && [ -s "$runtime/session.pid" ] &&
      { [ $# -eq 0 ] || "$@"; }; then
      # shellcheck disable=SC2034
      MIRUKIWA_SESSION_COMMAND_PID=$(cat "$runtime/session.pid")
      MIRUKIWA_WAYLAND_DISPLAY=wayland-0 MIRUKIWA_WAYLAND_BUS=$(cat "$runtime/bus")
      return 0
    fi
    kill -0 "$MIRUKIWA_SESSION_PID" 2>/dev/null || break
    sleep 0.1
  done
  tail -n 20 "$MIRUKIWA_SESSION_LOG" >&2
  return 1
}

# The PID that the session's shell left (its command's), or nothing before it has.
mirukiwa_session_command() {
  cat "${MIRUKIWA_WAYLAND_RUNTIME:-/nonexistent}/session.pid" 2>/dev/null || true
}

# Whether process PID still runs (and is not a zombie left for its parent).
mirukiwa_running() {
  local state
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1 || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# mirukiwa_end PID: SIGTERM, then SIGKILL after 5 s; and collects it when it is our child.
mirukiwa_end() {
  local _
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  for _ in $(seq 50); do
    mirukiwa_running "$1" || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

mirukiwa_input_start() {
  local reply=""
  as_wayland_user mkfifo "$MIRUKIWA_WAYLAND_RUNTIME/input.in" "$MIRUKIWA_WAYLAND_RUNTIME/input.out"
  spawn_as_wayland_user sh -c 'exec "$@" <"$0/input.in" >"$0/input.out"' \
    "$MIRUKIWA_WAYLAND_RUNTIME" "$@" 2>"$MIRUKIWA_WAYLAND_RUNTIME/input.log" &
  MIRUKIWA_INPUT_PID=$!
  # Opened for reading and writing, which waits for no other side: a program that fails to start
  # leaves a read that times out rather than an open that hangs.
  exec {MIRUKIWA_INPUT_IN}<>"$MIRUKIWA_WAYLAND_RUNTIME/input.in"
  exec {MIRUKIWA_INPUT_OUT}<>"$MIRUKIWA_WAYLAND_RUNTIME/input.out"
  read -r -t 30 reply <&"$MIRUKIWA_INPUT_OUT" || true
  [ "$reply" = ready ] && return 0
  echo "the input program did not start: $(cat "$MIRUKIWA_WAYLAND_RUNTIME/input.log")" >&2
  return 1
}

mirukiwa_input() {
  local reply=""
  echo "$*" >&"$MIRUKIWA_INPUT_IN" || return 1
  read -r -t 10 reply <&"$MIRUKIWA_INPUT_OUT" || true
  # shellcheck disable=SC2034
  MIRUKIWA_INPUT_REPLY=${reply#ok }
  [ "$reply" = ok ] || [ "${reply#ok }" != "$reply" ] && return 0
  echo "input '$*': ${reply:-no answer} $(cat "$MIRUKIWA_WAYLAND_RUNTIME/input.log")" >&2
  return 1
}

# Closing its input ends the input program.
mirukiwa_input_stop() {
  [ -n "${MIRUKIWA_INPUT_PID:-}" ] || return 0
  exec {MIRUKIWA_INPUT_IN}>&- {MIRUKIWA_INPUT_OUT}<&-
  mirukiwa_end "$MIRUKIWA_INPUT_PID"
  MIRUKIWA_INPUT_PID=""
}

# The compositor's own variables cleared, and its runtime folder removed.
mirukiwa_compositor_forget() {
  [ -n "${MIRUKIWA_WAYLAND_RUNTIME:-}" ] && rm -rf "$MIRUKIWA_WAYLAND_RUNTIME"
  MIRUKIWA_WAYLAND_RUNTIME="" MIRUKIWA_WAYLAND_DISPLAY="" MIRUKIWA_WAYLAND_BUS=""
  MIRUKIWA_WAYLAND_HOME="" MIRUKIWA_SWAYSOCK=""
}
