# shellcheck shell=bash
# Sourced by the scripts that test on GNOME Shell: gnome-shell headless (--headless --wayland,
# no Xwayland) inside a D-Bus session of its own (dbus-run-session), as the test user, with the
# interfaces of scripts/compositor.sh (MIRUKIWA_COMPOSITOR=gnome).
#
# mirukiwa_start_gnome [WxH] [MONITORS]: starts it with MONITORS virtual monitors (1 by
# default) of that size (1920x1080 by default) side by side, and returns once it takes
# clients; its PID is in MIRUKIWA_GNOME_PID, its log in $MIRUKIWA_WAYLAND_RUNTIME/shell.log.
# It starts in the Activities overview, as GNOME does at log-in.
# mirukiwa_gnome_overview [on|off]: shows or hides the overview; with no argument, true or
# false on stdout for whether it is shown.
# mirukiwa_start_gnome_session: starts the real session manager beside it (gnome-session with an
# empty session, on the shell's settings), which takes idle inhibitions and, at the idle-delay,
# sets the session idle, which brings the shell's shield; returns once it answers on the bus,
# its PID in MIRUKIWA_GNOME_SESSION_MANAGER_PID (which the caller ends), its log in
# $MIRUKIWA_WAYLAND_RUNTIME/gnome-session.log.
# mirukiwa_stop_gnome: ends it by its PID, with its session bus and the system bus below.
#
# The shell aborts without a system bus, so a bus of the user's own stands in for it. Its
# settings come from a key file in the session's home (GSETTINGS_BACKEND=keyfile), which gives
# the desktop a solid magenta background where no client draws, and no animations, followed by
# the key file's lines in MIRUKIWA_GNOME_SETTINGS (none by default). Without a display manager
# it has no screen shield and no lock, and says so once per user in a notice that shows over
# every window: the home holds the mark that it was shown. With MIRUKIWA_GNOME_SHIELD set, a
# stand-in for the display manager's one answer that the shell asks for at its start
# (tests/wayland/display-manager.py: no display manager can run here) gives it its shield, which
# the session manager then brings at the idle-delay. Keys,
# pointer motion and captures go through tests/wayland/mutter-input.py (Mutter's RemoteDesktop
# API, org.gnome.Shell.Screenshot), which runs for as long as the shell does.
# shellcheck source=scripts/compositor.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor.sh"
MIRUKIWA_MUTTER_INPUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/wayland/mutter-input.py
MIRUKIWA_DISPLAY_MANAGER=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/wayland/display-manager.py

mirukiwa_start_gnome() {
  local size=${1:-1920x1080} runtime monitors=() _
  mirukiwa_compositor_folder || return 1
  runtime=$MIRUKIWA_WAYLAND_RUNTIME
  MIRUKIWA_COMPOSITOR=gnome MIRUKIWA_GNOME_PID=""
  as_wayland_user mkdir -p "$MIRUKIWA_WAYLAND_HOME/.config/glib-2.0/settings"
  as_wayland_user tee "$MIRUKIWA_WAYLAND_HOME/.config/glib-2.0/settings/keyfile" >/dev/null <<END
[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
picture-options='none'
color-shading-type='solid'
primary-color='#ff00ff'

[org/gnome/desktop/interface]
enable-animations=false

${MIRUKIWA_GNOME_SETTINGS:-}
END
  as_wayland_user mkdir -p "$MIRUKIWA_WAYLAND_HOME/.local/share/gnome-shell"
  as_wayland_user touch "$MIRUKIWA_WAYLAND_HOME/.local/share/gnome-shell/lock-warning-shown"
  spawn_as_wayland_user dbus-daemon --session --address="unix:path=$runtime/system-bus" \
    --nofork --nopidfile >"$runtime/system-bus.log" 2>&1 &
  MIRUKIWA_GNOME_SYSTEM_BUS_PID=$!
  if [ -n "${MIRUKIWA_GNOME_SHIELD:-}" ]; then
    for _ in $(seq 50); do [ -S "$runtime/system-bus" ] && break; sleep 0.1; done
    spawn_as_wayland_user python3 "$MIRUKIWA_DISPLAY_MANAGER" "unix:path=$runtime/system-bus" \
      >"$runtime/display-manager.out" 2>&1 &
    MIRUKIWA_GNOME_DISPLAY_MANAGER_PID=$!
    for _ in $(seq 50); do grep -q ready "$runtime/display-manager.out" && break; sleep 0.1; done
  fi
  for _ in $(seq "${2:-1}"); do monitors+=(--virtual-monitor "$size"); done
  # No FUSE mount of gvfs in the runtime folder, which would outlive the session and keep the
  # folder from being removed.
  mirukiwa_start_session "$runtime/shell.log" env GSETTINGS_BACKEND=keyfile GVFS_DISABLE_FUSE=1 \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system-bus" gnome-shell --headless --wayland \
    --no-x11 --wayland-display wayland-0 "${monitors[@]}"
  MIRUKIWA_GNOME_SESSION_PID=$MIRUKIWA_SESSION_PID
  # Up once it has said so: the socket and the bus come earlier than its D-Bus services.
  if mirukiwa_session_up grep -q "GNOME Shell started" "$runtime/shell.log"; then
    MIRUKIWA_GNOME_PID=$MIRUKIWA_SESSION_COMMAND_PID
    mirukiwa_input_start python3 "$MIRUKIWA_MUTTER_INPUT" && return 0
  fi
  echo "GNOME Shell did not start" >&2
  mirukiwa_stop_gnome
  return 1
}

mirukiwa_gnome_key() { mirukiwa_input key "$1"; }
mirukiwa_gnome_motion() { mirukiwa_input motion "$1" "$2"; }

mirukiwa_gnome_overview() {
  mirukiwa_input overview "$@" || return 1
  [ $# -gt 0 ] || echo "$MIRUKIWA_INPUT_REPLY"
}

# The shell writes the file, as the user, in the runtime folder.
mirukiwa_gnome_capture() {
  local shot=$MIRUKIWA_WAYLAND_RUNTIME/capture.png
  rm -f "$shot"
  mirukiwa_input capture "$shot" && cp "$shot" "$1"
}

mirukiwa_start_gnome_session() {
  local _
  as_wayland_user mkdir -p "$MIRUKIWA_WAYLAND_HOME/.config/gnome-session/sessions"
  printf '[GNOME Session]\nName=Empty\nRequiredComponents=\n' |
    as_wayland_user tee "$MIRUKIWA_WAYLAND_HOME/.config/gnome-session/sessions/empty.session" \
      >/dev/null
  # Its own folder of settings, so that it starts none of the desktop's autostart programs.
  spawn_as_wayland_user env XDG_CONFIG_HOME="$MIRUKIWA_WAYLAND_HOME/.config" \
    XDG_CONFIG_DIRS="$MIRUKIWA_WAYLAND_HOME/.config" GSETTINGS_BACKEND=keyfile \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$MIRUKIWA_WAYLAND_RUNTIME/system-bus" \
    gnome-session --builtin --session=empty >"$MIRUKIWA_WAYLAND_RUNTIME/gnome-session.log" 2>&1 &
  # shellcheck disable=SC2034  # for the caller
  MIRUKIWA_GNOME_SESSION_MANAGER_PID=$!
  for _ in $(seq 100); do
    [ "$(mirukiwa_gnome_inhibited)" = "(false,)" ] && return 0
    sleep 0.1
  done
  tail -n 5 "$MIRUKIWA_WAYLAND_RUNTIME/gnome-session.log" >&2
  return 1
}

# The session manager's answer whether idling is inhibited: "(false,)", "(true,)", or nothing.
mirukiwa_gnome_inhibited() {
  as_wayland_user gdbus call --session -d org.gnome.SessionManager -o /org/gnome/SessionManager \
    -m org.gnome.SessionManager.IsInhibited 8 2>/dev/null
}

mirukiwa_stop_gnome() {
  MIRUKIWA_COMPOSITOR=""
  mirukiwa_input_stop
  mirukiwa_end "${MIRUKIWA_GNOME_PID:-$(mirukiwa_session_command)}"
  # With the shell gone, dbus-run-session ends its bus and itself; a signal before that would
  # leave the bus, and the services it started, running.
  for _ in $(seq 50); do
    mirukiwa_running "${MIRUKIWA_GNOME_SESSION_PID:-0}" || break
    sleep 0.1
  done
  mirukiwa_end "${MIRUKIWA_GNOME_SESSION_PID:-}"
  mirukiwa_end "${MIRUKIWA_GNOME_DISPLAY_MANAGER_PID:-}"
  mirukiwa_end "${MIRUKIWA_GNOME_SYSTEM_BUS_PID:-}"
  MIRUKIWA_GNOME_PID="" MIRUKIWA_GNOME_SESSION_PID="" MIRUKIWA_GNOME_SYSTEM_BUS_PID=""
  MIRUKIWA_GNOME_DISPLAY_MANAGER_PID=""
  mirukiwa_compositor_forget
}
