#!/usr/bin/env bash
# The Wayland client without a compositor: its command line (bad values and unknown options
# give one usage line on stderr and exit code 2, --help exit code 0), no Wayland display (one
# line and exit code 1 naming what was tried, with or without a runtime folder, or a closed
# WAYLAND_SOCKET). On a bare compositor of the test's own: the single-copy lock in the runtime
# folder, taken only once the compositor has answered (a held lock: exit 0 at once; the file
# made with mode 0600; a link, a FIFO, a folder or another user's file in its place is not
# ours: one line, and it runs on without it); the start-up on a stopped compositor (SIGTERM,
# SIGINT or SIGHUP ends it by that signal at once, and after a few seconds it gives up with one
# line and 1); --idle on a seat that is replaced (its watch moves to the new seat); and
# a compositor without xdg-shell, wl_shm or wl_compositor 4 (one line naming what is missing,
# exit code 1).
#
#   tests/wayland/cli.sh PROGRAM BARE_COMPOSITOR
set -uo pipefail
program=$1
bare=$2
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# run EXPECTED_CODE ARGS...: runs the program without a display, in the test's runtime folder.
run() {
  local expected=$1
  shift
  out=$(env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$runtime" \
    timeout 10 "$program" "$@" 2>"$runtime/err")
  code=$?
  err=$(cat "$runtime/err")
  [ "$code" -eq "$expected" ] || fail "$* ended with $code, not $expected (stderr: $err)"
}
one_line() {
  if [ -z "$err" ] || [ "$(wc -l <<<"$err")" -ne 1 ]; then fail "$1: not one line on stderr: $err"; fi
}

for bad in "--count x" "--count" "--speed 1.5" "--bogus" "-count 3 extra" "--window-id 5" \
  "--root"; do
  # shellcheck disable=SC2086
  run 2 $bad
  one_line "$bad"
  [[ $err == *usage:*mirukiwa-wayland* ]] || fail "$bad: no usage line: $err"
done

run 0 --help
[[ $out == *"--count N"* && $out == *"--speed MS"* && $out == *"--window"* ]] ||
  fail "--help does not list the options: $out"

# start_bare OFFERS...: the test's bare compositor on bare-0 (with only what OFFERS names; never
# xdg-shell, so that a client that gets past its start-up and the lock then ends with 1 naming
# it); its PID in $server. stop_bare ends it.
start_bare() {
  XDG_RUNTIME_DIR="$runtime" "$bare" bare-0 "$@" >"$runtime/bare.out" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    grep -q ready "$runtime/bare.out" && break
    sleep 0.05
  done
}
stop_bare() {
  kill -CONT "$server" 2>/dev/null
  kill -TERM "$server"
  wait "$server"
}
# on_bare EXPECTED_CODE ARGS...: runs the program on the bare compositor.
on_bare() {
  local expected=$1
  shift
  out=$(env -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bare-0 \
    timeout 10 "$program" "$@" 2>"$runtime/err")
  code=$?
  err=$(cat "$runtime/err")
  [ "$code" -eq "$expected" ] || fail "$* ended with $code, not $expected (stderr: $err)"
}

# No display at all: the default socket is missing from the runtime folder; the message names
# the display and where its socket was looked for.
run 1
one_line "no display"
[[ $err == *"mirukiwa-wayland:"*"Wayland display 'wayland-0'"*"$runtime/wayland-0"* ]] ||
  fail "no display: $err"
run 1 --window --count 99
one_line "no display, --window"
out=$(env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR timeout 10 "$program" 2>&1)
code=$?
[ "$code" -eq 1 ] || fail "without XDG_RUNTIME_DIR it ended with $code: $out"
[[ $out == *XDG_RUNTIME_DIR* ]] || fail "without XDG_RUNTIME_DIR the message does not say so: $out"
# A connection handed over in WAYLAND_SOCKET that is no open descriptor: the message names the
# variable, not a display.
out=$(env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_SOCKET=97 timeout 10 "$program" \
  2>&1)
code=$?
[ "$code" -eq 1 ] || fail "with a closed WAYLAND_SOCKET it ended with $code: $out"
[[ $out == *"WAYLAND_SOCKET=97"* && $out != *"display"* ]] ||
  fail "with a closed WAYLAND_SOCKET the message does not name it: $out"

lock=$runtime/mirukiwa-wayland.lock
# The lock comes after the connection: a start that found no compositor took none.
[ -e "$lock" ] && fail "a start without a compositor made the lock file"

# On a bare compositor with all the client needs and no output, it runs on until a signal.
# running_until CONDITION: starts it there, waits up to 5 s for CONDITION (a command), checks
# that it still runs, and ends it with SIGTERM, which it ends by: $code and $err as `run` sets
# them.
running_until() {
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bare-0 "$program" 2>"$runtime/err" &
  local client=$! _
  for _ in $(seq 100); do
    "$@" && break
    sleep 0.05
  done
  "$@" || fail "it never came to: $*"
  kill -0 "$client" 2>/dev/null || fail "it did not run on ($*)"
  kill -TERM "$client"
  wait "$client"
  code=$?
  err=$(cat "$runtime/err")
  [ "$code" -eq $((128 + $(kill -l TERM))) ] || fail "SIGTERM ended it with $code ($*): $err"
}
# Conditions for running_until, which calls them by name.
# Read from the kernel's list of locks: trying the lock here would keep the client from it.
# shellcheck disable=SC2317
lock_held() {
  [ -f "$lock" ] && grep -qE "FLOCK .*:$(stat -c %i "$lock") " /proc/locks
}
# shellcheck disable=SC2317
said_not_ours() { grep -q "not this saver's lock" "$runtime/err"; }

start_bare compositor shm xdg-shell
running_until lock_held
[ "$(stat -c %a "$lock" 2>/dev/null)" = 600 ] || fail "the lock file is not mode 0600"
[ -z "$err" ] || fail "the first copy said: $err"
# A second copy while the first holds the lock ends at once with 0, without a word.
flock "$lock" -c "env XDG_RUNTIME_DIR='$runtime' WAYLAND_DISPLAY=bare-0 timeout 10 '$program'" \
  >"$runtime/out" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "a second copy ended with $code: $(cat "$runtime/out")"
[ -s "$runtime/out" ] && fail "a second copy said: $(cat "$runtime/out")"

# Lock files that are not ours: one line that says so, then it runs on without the lock, and
# nothing is made where a link points. Another user's file is not ours even while that user's
# saver holds it.
nobody_lock() {
  touch "$lock" && chown nobody "$lock" && chmod 666 "$lock"
}
for case in "link:symbolic link" "fifo:not a regular file" "folder:not a regular file" \
  "another user's:another user" "another user's, held:another user"; do
  kind=${case%%:*}
  said=${case#*:}
  rm -rf "$lock"
  holder=
  case $kind in
    link) ln -s "$runtime/elsewhere" "$lock" ;;
    fifo) mkfifo "$lock" ;;
    folder) mkdir "$lock" ;;
    "another user's") nobody_lock ;;
    "another user's, held")
      nobody_lock
      # The holder is the process with the lock open, so that ending it lets go.
      (
        exec 9<>"$lock"
        flock 9
        exec sleep 30
      ) &
      holder=$!
      ;;
  esac
  running_until said_not_ours
  [ -e "$runtime/elsewhere" ] && fail "the lock followed a link"
  one_line "$kind"
  [[ $err == *"$said"* ]] || fail "$kind: the line does not say it is a $said: $err"
  [ -z "$holder" ] || { kill "$holder"; wait "$holder" 2>/dev/null; }
done
rm -rf "$lock"

# A compositor that does not answer (stopped): SIGTERM, SIGINT and SIGHUP during the start-up
# end it by that signal at once; it holds no lock meanwhile; on its own it gives up after a few seconds
# with one line and 1.
kill -STOP "$server"
for signal in TERM INT HUP; do
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bare-0 "$program" 2>"$runtime/err" &
  client=$!
  sleep 0.3
  [ -e "$lock" ] && fail "a start that waits for the compositor made the lock file"
  start=$EPOCHREALTIME
  kill -"$signal" "$client"
  wait "$client"
  code=$?
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000000 }')
  echo "wayland command line: SIG$signal during the start-up ends it with $code after $took us"
  [ "$code" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal during the start-up ended it with $code: $(cat "$runtime/err")"
  # Generous for a loaded machine; the figure above is what it took.
  [ "$took" -lt 1000000 ] || fail "SIG$signal during the start-up took $took us"
done
on_bare 1
one_line "a compositor that does not answer"
[[ $err == *"did not answer"* ]] || fail "a compositor that does not answer: $err"
stop_bare

# Compositors that lack something: the client names it and ends with 1.
for offers in "compositor shm:xdg-shell" "compositor:wl_shm" "shm:wl_compositor"; do
  missing=${offers#*:}
  # shellcheck disable=SC2086
  start_bare ${offers%:*}
  on_bare 1
  stop_bare
  one_line "without $missing"
  [[ $err == *"$missing"* ]] || fail "without $missing: $err"
done

# --idle on a seat that is replaced (removed, and a new one added): its idle watch moves to the
# new seat, whose idle time then shows the saver (with no output here, the show is seen by the
# saver's lock it takes). No compositor of the rigs replaces its seat, so this is the bare one.
notified() { grep -q "notification on seat $1" "$runtime/bare.out"; }
start_bare compositor shm xdg-shell seat idle
rm -f "$lock"
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bare-0 "$program" --idle 1 2>"$runtime/err" &
idler=$!
for _ in $(seq 100); do notified 1 && break; sleep 0.05; done
notified 1 || fail "--idle asked for no idle notification: $(cat "$runtime/err")"
kill -USR1 "$server"
for _ in $(seq 100); do notified 2 && break; sleep 0.05; done
notified 2 || fail "--idle asked for no notification on the new seat: $(cat "$runtime/err")"
kill -USR2 "$server"
for _ in $(seq 100); do lock_held && break; sleep 0.05; done
lock_held || fail "the new seat's idle time did not show the saver"
kill -0 "$idler" 2>/dev/null || fail "--idle ended: $(cat "$runtime/err")"
kill -TERM "$idler"
wait "$idler"
code=$?
[ "$code" -eq $((128 + $(kill -l TERM))) ] || fail "--idle: SIGTERM ended it with $code"
[ -s "$runtime/err" ] && fail "--idle said: $(cat "$runtime/err")"
stop_bare
echo "wayland command line: --idle watches the new seat when its seat is replaced, and shows on its idle time"

[ "$failures" -eq 0 ] && echo "wayland command line: all passed"
exit $((failures > 0))
