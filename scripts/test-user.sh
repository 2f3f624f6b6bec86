# shellcheck shell=bash
# Sourced by the scripts that run the real desktop programs the tests use: the XScreenSaver
# daemon, which launches no display mode as root, and every Wayland compositor (sway, KWin,
# GNOME Shell, weston), which refuse root or should not have it, with the clients started on
# them. As root all of these run as one unprivileged user made for the tests
# (MIRUKIWA_TEST_USER, mirukiwa-test by default: a system user with a group of its own and no
# home, made on first use); for anyone else they run as the caller.
#
# as_test_user [NAME=VALUE...] COMMAND ARGS...: runs a command as that user in an otherwise
# empty environment of HOME=/nonexistent, USER, LOGNAME and PATH (MIRUKIWA_TEST_PATH,
# /usr/bin:/bin by default), to which the NAME=VALUE pairs are added (a pair may replace one of
# these).
# spawn_as_test_user [NAME=VALUE...] COMMAND ARGS... &: the same in the background, where the
# command takes the place of the background shell, so that $! is the command's own PID (to
# signal and measure it).
# mirukiwa_test_folder: makes a new folder under /tmp that the user owns, mode 0700 (a runtime
# folder, a throw-away home), and prints its path.
mirukiwa_test_user=${MIRUKIWA_TEST_USER:-mirukiwa-test}
mirukiwa_test_exec=

mirukiwa_test_user_ready() {
  [ "$(id -u)" -eq 0 ] || return 0
  id -u "$mirukiwa_test_user" >/dev/null 2>&1 && return 0
  # Two scripts may make it at once; the loser finds it made.
  useradd --system --user-group --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$mirukiwa_test_user" 2>/dev/null ||
    id -u "$mirukiwa_test_user" >/dev/null
}

as_test_user() {
  mirukiwa_test_user_ready || return 1
  local environment=(env -i HOME=/nonexistent PATH="${MIRUKIWA_TEST_PATH:-/usr/bin:/bin}")
  if [ "$(id -u)" -eq 0 ]; then
    environment+=(USER="$mirukiwa_test_user" LOGNAME="$mirukiwa_test_user")
    $mirukiwa_test_exec setpriv --reuid="$mirukiwa_test_user" \
      --regid="$(id -g "$mirukiwa_test_user")" --clear-groups -- "${environment[@]}" "$@"
  else
    environment+=(USER="$(id -un)" LOGNAME="$(id -un)")
    $mirukiwa_test_exec "${environment[@]}" "$@"
  fi
}

spawn_as_test_user() {
  mirukiwa_test_exec="exec" as_test_user "$@"
}

mirukiwa_test_folder() {
  local folder
  mirukiwa_test_user_ready || return 1
  folder=$(mktemp -d /tmp/mirukiwa-test.XXXXXX) || return 1
  chmod 700 "$folder"
  [ "$(id -u)" -ne 0 ] || chown "$mirukiwa_test_user:" "$folder"
  echo "$folder"
}
