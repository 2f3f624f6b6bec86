# shellcheck shell=bash
# Sourced by the Wayland tests that run the client on a compositor of a rig (scripts/sway.sh,
# kwin.sh, gnome.sh, weston.sh), with `client` the program and `out` the folder for its output.
#
# start_client NAME ARGS... : starts the client as the compositor's user, its stdout in
# $out/NAME.out and its stderr in $out/NAME.err; its PID in `started`, also added to `pids`.
# Its environment gets the assignments in `client_env` (MIRUKIWA_WAYLAND_NO_OVERLAY=1: full-screen
# toplevels, as where a compositor has no layer shell).
# exited PID SECONDS: `code` is the exit code once it has ended, or empty after that long.
# signalled PID SIGNAL: sends the client that signal and waits for it to end: its exit code in
# `code`, the microseconds from the signal to its end in `elapsed`.
# signal_code SIGNAL: the exit code that a shell gives a process killed by SIGNAL (TERM, HUP, INT),
# which is how the client ends on it.
# ends_by_term PID WHAT: SIGTERM to the client, which must end by it; `fail` (the caller's)
# names WHAT otherwise.
# end_clients: ends every process in `pids` (the clients and the test's other programs) by its
# PID, and waits for them; for the tests' exit traps.
# client_programs BUILD FOLDER: builds the client and the capture check in the native build
# BUILD, and sets `client` and `check` to them and `out` to BUILD/FOLDER, made anew and open to
# the compositor's user, who writes the clients' output there.
client_env=()
# shellcheck disable=SC2034  # client, check and out are for the caller
client_programs() {
  cmake --build "$1" -j "$(nproc)" --target mirukiwa-wayland wayland_capture_check >/dev/null
  client=$PWD/$1/wayland/mirukiwa-wayland
  check=$PWD/$1/tests/wayland/wayland_capture_check
  out=$PWD/$1/$2
  rm -rf "$out"
  mkdir -p "$out"
  chmod 777 "$out"
}

# shellcheck disable=SC2154  # client and out are the caller's
start_client() {
  local name=$1
  shift
  spawn_as_wayland_user env "${client_env[@]}" "$client" "$@" >"$out/$name.out" 2>"$out/$name.err" &
  started=$!
  pids+=("$started")
}

# shellcheck disable=SC2034  # code is for the caller
exited() {
  code=
  for _ in $(seq $(($2 * 20))); do
    if ! kill -0 "$1" 2>/dev/null; then
      code=0
      # Quiet: the shell would report a death by SIGHUP.
      { wait "$1"; } 2>/dev/null || code=$?
      return 0
    fi
    sleep 0.05
  done
}

signalled() {
  local start
  start=$(date +%s%N)
  kill "-$2" "$1"
  code=0
  { wait "$1"; } 2>/dev/null || code=$?
  elapsed=$((($(date +%s%N) - start) / 1000))
}

signal_code() {
  echo $((128 + $(kill -l "$1")))
}

ends_by_term() {
  signalled "$1" TERM
  [ "$code" -eq "$(signal_code TERM)" ] || fail "$2: SIGTERM ended it with $code"
}

end_clients() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
