#!/usr/bin/env bash
# The Wayland client's core cases on three more real compositors than sway: KWin, GNOME Shell
# and weston (scripts/kwin.sh, gnome.sh, weston.sh), each started once, headless, with two
# outputs side by side, for all of its cases; the client runs as the compositor's user. Run as
# root, after the native build. On each:
#   1. it covers every output: each output's capture is the core's frame of that output's size,
#      pixel for pixel, under the test seam (a background of a frame that is not black, over a
#      compositor that shows black, or magenta on GNOME and weston, where no client draws);
#   2. Tab keeps it, and a key then ends it with 0;
#   3. pointer motion (a short stroke) ends it with 0;
#   4. SIGTERM ends it by that signal;
#   5. a second copy ends with 0 while the first goes on.
# And on GNOME, which starts in the Activities overview, a copy started there ends by itself
# with 0 (and then a new copy runs), or is shown and ends on a key: it never stays a thumbnail
# in the overview that holds the single-copy lock.
# A failing case does not stop the others; each compositor's part says how long it took.
# Captures are left in build/native/compositor-tests/NAME/.
#
#   tests/wayland/compositors.sh [BUILD] [NAME...]   (BUILD: the native build folder,
#                                                     build/native by default; NAME: kwin,
#                                                     gnome, weston, all three by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(kwin gnome weston)
cmake --build "$build" -j "$(nproc)" \
  --target mirukiwa-wayland wayland_capture_check wayland_fake_input >/dev/null
client_dir=$PWD/$build/wayland
client=$client_dir/mirukiwa-wayland
check=$PWD/$build/tests/wayland/wayland_capture_check
export MIRUKIWA_FAKE_INPUT=$PWD/$build/tests/wayland/wayland_fake_input
export MIRUKIWA_WAYLAND_PATH=$client_dir:/usr/bin:/bin
# shellcheck source=scripts/kwin.sh
source scripts/kwin.sh
# shellcheck source=scripts/gnome.sh
source scripts/gnome.sh
# shellcheck source=scripts/weston.sh
source scripts/weston.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh

# Two outputs of this size side by side; the frame of the test seam.
width=640 height=480 outputs=2
count=3 seed=7 frames=6

pids=()
cleanup() {
  end_clients
  mirukiwa_stop_compositor
}
trap cleanup EXIT
failures=()
say() { echo "$name: $*"; }
# A case's failure: said, counted, and the case ends.
fail() {
  echo "$name: FAILED: $*" >&2
  failures+=("$name: $*")
  return 1
}

# held CASE N: whether the client has said "held" N times within 10 s (its held frames are
# shown on N outputs).
held() {
  for _ in $(seq 100); do
    [ "$(grep -c '^held' "$out/$1.out" 2>/dev/null || true)" -ge "$2" ] && return 0
    mirukiwa_running "$started" || return 1
    sleep 0.1
  done
  return 1
}
# covered CASE: whether every output shows the core's frame (the compositor may show a new
# surface's first frames late, so a few captures are tried).
covered() {
  local i
  for _ in $(seq 10); do
    mirukiwa_compositor_capture "$out/$1.png" || return 1
    for i in $(seq 0 $((outputs - 1))); do
      convert "$out/$1.png" -crop "${width}x${height}+$((i * width))+0" +repage \
        "ppm:$out/$1-$i.ppm"
      "$check" "$out/$1-$i.ppm" "$count" "$seed" "$frames" "$width" "$height" 1 \
        >"$out/$1-$i.check" 2>&1 || break
      [ "$i" -eq $((outputs - 1)) ] && return 0
    done
    sleep 0.3
  done
  cat "$out/$1-$i.check" >&2
  return 1
}
seam=(--count "$count" --test-seed "$seed" --test-frames "$frames")

case_covers() {
  start_client covers "${seam[@]}"
  held covers "$outputs" || fail "no held frame on each output: $(cat "$out/covers.err")" ||
    return 1
  covered covers || fail "an output is not the core's frame (see $out/covers.png)" || return 1
  # Gone before the next case starts its copy, which its lock would otherwise end at once.
  kill -TERM "$started"
  exited "$started" 3
  say "covers every output with the core's frame, pixel for pixel"
}

case_keys() {
  start_client keys "${seam[@]}"
  held keys "$outputs" || fail "no held frame: $(cat "$out/keys.err")" || return 1
  mirukiwa_compositor_key Tab
  exited "$started" 1
  [ -z "$code" ] || fail "Tab ended it with $code" || return 1
  mirukiwa_compositor_key a
  exited "$started" 3
  [ "$code" = 0 ] || fail "a key: ended with '${code:-still running}'" || return 1
  say "Tab keeps it, and a key ends it with 0"
}

case_motion() {
  start_client motion "${seam[@]}"
  held motion "$outputs" || fail "no held frame: $(cat "$out/motion.err")" || return 1
  # A stroke of a few small steps, as a mouse moves: Mutter tells a new surface under a pointer
  # that has not moved since it came only with the first step (enter and motion at the spot
  # moved to), and the saver takes the first position it is told as the one to move away from.
  for _ in 1 2 3; do
    mirukiwa_compositor_motion 2 2
    sleep 0.05
  done
  exited "$started" 3
  [ "$code" = 0 ] || fail "pointer motion: ended with '${code:-still running}'" || return 1
  say "pointer motion ends it with 0"
}

case_sigterm() {
  local start elapsed
  start_client sigterm "${seam[@]}"
  held sigterm "$outputs" || fail "no held frame: $(cat "$out/sigterm.err")" || return 1
  start=$(date +%s%N)
  kill -TERM "$started"
  exited "$started" 3
  elapsed=$((($(date +%s%N) - start) / 1000))
  [ "$code" = "$(signal_code TERM)" ] || fail "SIGTERM: ended with '${code:-still running}'" ||
    return 1
  say "SIGTERM ends it by that signal (the wait saw it gone after $elapsed us)"
}

case_second_copy() {
  local first
  start_client first "${seam[@]}"
  first=$started
  held first "$outputs" || fail "no held frame: $(cat "$out/first.err")" || return 1
  start_client second
  exited "$started" 5
  [ "$code" = 0 ] || fail "a second copy ended with '${code:-still running}': $(cat "$out/second.err")" ||
    return 1
  mirukiwa_running "$first" || fail "the first copy ended with the second" || return 1
  covered second || fail "the first copy no longer shows its frame" || return 1
  kill -TERM "$first"
  exited "$first" 3
  [ "$code" = "$(signal_code TERM)" ] ||
    fail "the first copy then: SIGTERM ended it with '${code:-still running}'" || return 1
  say "a second copy ends with 0, and the first goes on"
}

# On GNOME, in the overview: ended by itself, or shown with the keyboard; never a thumbnail
# that holds the lock.
case_overview() {
  local next
  mirukiwa_gnome_overview on
  [ "$(mirukiwa_gnome_overview)" = true ] || fail "the overview is not shown" || return 1
  start_client overview "${seam[@]}"
  held overview 1 || fail "no held frame: $(cat "$out/overview.err")" || return 1
  exited "$started" 6
  if [ -n "$code" ]; then
    [ "$code" = 0 ] || fail "in the overview it ended with $code" || return 1
    # The lock went with it: a new copy runs.
    mirukiwa_gnome_overview off
    start_client overview-next "${seam[@]}"
    next=$started
    held overview-next "$outputs" ||
      fail "after it, a new copy does not run: $(cat "$out/overview-next.err")" || return 1
    kill -TERM "$next"
    say "started in the overview, it ends by itself with 0, and a new copy then runs"
    return 0
  fi
  if [ "$(mirukiwa_gnome_overview)" = true ]; then
    mirukiwa_compositor_capture "$out/overview.png" || true
    fail "after 6 s in the overview it runs on as a thumbnail there, holding the lock" \
      "(see $out/overview.png)" || return 1
  fi
  covered overview || fail "out of the overview, it does not show its frame" || return 1
  mirukiwa_compositor_key a
  exited "$started" 3
  [ "$code" = 0 ] || fail "shown out of the overview, a key: ended with '${code:-still running}'" ||
    return 1
  say "started in the overview, it is shown, and a key ends it with 0"
}

for name in "${names[@]}"; do
  out=$PWD/$build/compositor-tests/$name
  rm -rf "$out"
  mkdir -p "$out"
  begin=$(date +%s%N)
  if ! "mirukiwa_start_$name" "${width}x$height" "$outputs"; then
    fail "the compositor did not start" || true
    continue
  fi
  # GNOME starts in the overview; the core cases are on its desktop, the overview's last.
  [ "$name" != gnome ] || mirukiwa_gnome_overview off
  cases=(covers keys motion sigterm second_copy)
  [ "$name" != gnome ] || cases+=(overview)
  for case in "${cases[@]}"; do
    "case_$case" || true
    # Whatever a case leaves running (after a failure) ends before the next, which would
    # otherwise meet its lock.
    for pid in "${pids[@]}"; do mirukiwa_end "$pid"; done
    pids=()
  done
  mirukiwa_stop_compositor
  say "done in $((($(date +%s%N) - begin) / 1000000)) ms"
done

if [ ${#failures[@]} -gt 0 ]; then
  echo "compositor tests: ${#failures[@]} failed:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
