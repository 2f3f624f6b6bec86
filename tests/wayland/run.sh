#!/usr/bin/env bash
# The Wayland client on a real compositor: headless sway as an unprivileged user (scripts/
# sway.sh), the client run as that user. Run as root, after the native build.
#   1. Pixels: two outputs, the second at scale 2; under the test seam each output's capture is
#      the core's frame of that output's logical size, pixel for pixel, in 2 x 2 blocks on the
#      scaled one; a new scale starts that output afresh in its new field and leaves the
#      other as it was. SIGTERM then ends it by that signal (the time it took is printed); so does
#      one that comes while the client is held up, and SIGHUP there too.
#   2. Ending: a key typed with wtype ends it with 0; Tab does not. As full-screen toplevels (where
#      a compositor has no layer shell), another workspace shown over it, which takes the
#      keyboard from its surfaces without a key, ends it with 0 too; the keyboard moving from
#      its surface on one output to the other's does not.
#   3. Single copy: a second copy ends at once with 0 and the first goes on drawing.
#   4. Idle daemon: swayidle with `timeout 1 mirukiwa-wayland ...` starts it, and the screen
#      shows the core's frame with its UFOs.
#   5. --window: a window that a resize starts afresh in the new field (its capture is the core's
#      frame of the new size), and that q or the compositor's close ends with 0.
#      A window on a workspace that is not shown commits nothing until it is shown again.
#   6. --idle (on org_kde_kwin_idle): it shows after a second without input and a key hides it
#      and it goes on to show again; a second --idle ends with 0; waiting, it holds no buffer and
#      sleeps; beside a copy started apart it shows nothing; an idle inhibitor keeps it hidden;
#      SIGHUP, SIGTERM and SIGINT end it by that signal while it waits and while it shows; after
#      two shows on a 3840 x 2160 output and their hides, its resident memory is back near
#      where it was before the first.
#   8. A guest on the overlay layer: tiled and full-screen windows keep their places, states and
#      focus through a run, it is in no list of windows, and notifications are below it.
#   9. The pointer through a virtual pointer: placed again at the spot where it was when the
#      saver started, it keeps it; a move by one pixel ends it with 0.
#  10. Never unseen: while another surface holds the keyboard, on a seat with a keyboard it ends
#      with 0 after a while, on a seat without one it runs on (overlay layer and toplevels);
#      --idle hidden so tries again while the seat is still idle.
#   7. Outputs: on sway nested in the headless one (its outputs are windows there, so one can
#      really be removed by closing its window), removing an output while the client runs
#      leaves it drawing on the other, and an output added gets a surface that it draws on.
#  11. The focused output removed, with a keyboard on the seat: a key ends it or it has ended by
#      itself with 0, and a new copy runs (overlay layer and toplevels).
#  12. A storm of outputs, two removed at once, leaves it running; a key then ends it with 0.
#  13. The ending key: a key ends it on its press, but it keeps its surfaces until that key's
#      release, which no window gets; a key held down ends it after half a second.
# Captures are left in build/native/wayland-tests/.
#
#   tests/wayland/run.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target mirukiwa-wayland wayland_capture_check \
  wayland_idle_inhibitor wayland_test_client >/dev/null
client_dir=$PWD/$build/wayland
client=$client_dir/mirukiwa-wayland
check=$PWD/$build/tests/wayland/wayland_capture_check
inhibitor_client=$PWD/$build/tests/wayland/wayland_idle_inhibitor
tool=$PWD/$build/tests/wayland/wayland_test_client
out=$PWD/$build/wayland-tests
rm -rf "$out"
mkdir -p "$out"
chmod 755 "$out"
# shellcheck source=scripts/sway.sh
source scripts/sway.sh
# shellcheck source=tests/wayland/idle-checks.sh
source tests/wayland/idle-checks.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh
export MIRUKIWA_WAYLAND_PATH=$client_dir:/usr/bin:/bin

pids=()
inner=
cleanup() {
  end_clients
  [ -n "$inner" ] && rm -rf "$inner"
  mirukiwa_stop_sway
}
trap cleanup EXIT
fail() {
  echo "wayland test: $*" >&2
  exit 1
}
say() { echo "wayland test: $*"; }

# Waits until the client has said "held" N times (its held frames are shown).
wait_held() {
  for _ in $(seq 100); do
    [ -f "$out/$1.out" ] && [ "$(grep -c '^held' "$out/$1.out")" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "$1: no held frame (stderr: $(cat "$out/$1.err"))"
}
capture() { as_wayland_user grim -t ppm -o "$2" - >"$out/$1.ppm"; }
# matches NAME OUTPUT COUNT SEED FRAMES WIDTH HEIGHT SCALE: whether the output shows the core's
# frame. The held frame holds still, but the compositor may show a new output's first frames
# late, so a few captures are tried.
matches() {
  local name=$1 output=$2
  shift 2
  for _ in $(seq 10); do
    capture "$name" "$output"
    "$check" "$out/$name.ppm" "$@" 2>"$out/$name.check" && return 0
    sleep 0.2
  done
  cat "$out/$name.check" >&2
  return 1
}
# Whether the output's picture changes within a second: the client still draws there.
drawing() {
  capture "$1-a" "$2"
  for _ in $(seq 10); do
    sleep 0.1
    capture "$1-b" "$2"
    cmp -s "$out/$1-a.ppm" "$out/$1-b.ppm" || return 0
  done
  return 1
}
# The focused window's app_id and its output, as APP@OUTPUT.
focused_app() {
  as_wayland_user swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node, output):
    if node.get("type") == "output":
        output = node["name"]
    if node.get("focused"):
        print("%s@%s" % (node.get("app_id"), output))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child, output)
walk(json.load(sys.stdin), None)'
}
outputs() {
  as_wayland_user swaymsg -t get_outputs -r | python3 -c \
    'import json, sys; print(" ".join(o["name"] for o in json.load(sys.stdin) if o["active"]))'
}

mirukiwa_start_sway 640x480 || fail "no compositor"
as_wayland_user swaymsg create_output >/dev/null
as_wayland_user swaymsg output HEADLESS-2 mode 800x600 scale 2 >/dev/null
[ "$(outputs)" = "HEADLESS-1 HEADLESS-2" ] || fail "the outputs are $(outputs)"

# 1. Pixels, then SIGTERM.
start_client pixels --test-seed 7 --test-frames 6 --count 3
wait_held pixels 2
grep -q "^held 6 640x480 scale 1$" "$out/pixels.out" || fail "HEADLESS-1: $(cat "$out/pixels.out")"
grep -q "^held 6 400x300 scale 2$" "$out/pixels.out" || fail "HEADLESS-2: $(cat "$out/pixels.out")"
matches pixels-1 HEADLESS-1 3 7 6 640 480 1 || fail "HEADLESS-1 is not the core's frame"
matches pixels-2 HEADLESS-2 3 7 6 400 300 2 || fail "HEADLESS-2 is not the core's frame"
# Scale 1 makes HEADLESS-2 800 x 600 logical pixels: a fresh start in the new field.
as_wayland_user swaymsg output HEADLESS-2 scale 1 >/dev/null
wait_held pixels 3
matches pixels-3 HEADLESS-2 3 7 6 800 600 1 || fail "HEADLESS-2 at scale 1 is not a fresh start"
matches pixels-4 HEADLESS-1 3 7 6 640 480 1 || fail "HEADLESS-1 changed with HEADLESS-2"
as_wayland_user swaymsg output HEADLESS-2 scale 2 >/dev/null
signalled "$started" TERM
[ "$code" -eq "$(signal_code TERM)" ] || fail "SIGTERM: exit code $code"
# A generous bound; the figure itself is what to look at.
[ "$elapsed" -lt 1000000 ] || fail "SIGTERM: it took $elapsed us"
say "SIGTERM ends it by that signal after $elapsed us"
# A signal that comes while the client is held up (stopped here, as a frame far slower than
# the interval would hold it) ends it as soon as it goes on; SIGHUP (which xss-lock sends) as
# SIGTERM does.
for signal in TERM HUP; do
  start_client "stalled-$signal" --speed 50
  sleep 0.5
  kill -STOP "$started"
  kill -"$signal" "$started"
  sleep 0.3
  # Gone already where the signal was not caught.
  kill -CONT "$started" 2>/dev/null || true
  exited "$started" 2
  [ "$code" = "$(signal_code "$signal")" ] ||
    fail "SIG$signal while held up: ended with '${code:-still running}'"
  say "SIG$signal that comes while it is held up ends it by that signal once it goes on"
done

# 2. Keys. The seat has a keyboard only while wtype's virtual one exists, so wtype waits a
# moment before it types (the client first takes the new keyboard).
start_client keys --test-seed 7 --test-frames 1
wait_held keys 2
as_wayland_user wtype -s 300 -k Tab
exited "$started" 1
[ -z "$code" ] || fail "Tab ended it"
as_wayland_user wtype -s 300 a
exited "$started" 3
[ "$code" = 0 ] || fail "a key: ended with '${code:-still running}'"
say "a key ends it with 0, Tab does not"
# Switched away from by the compositor alone, as full-screen toplevels: its surface on
# HEADLESS-1 loses the keyboard of a wtype that waits (and whose Tab, typed after, would not end
# it), and none of its own gets it. (On the overlay layer, another workspace does not hide it.)
client_env=(MIRUKIWA_WAYLAND_NO_OVERLAY=1)
start_client switched --test-seed 7 --test-frames 1
client_env=()
switched=$started
wait_held switched 2
spawn_as_wayland_user wtype -s 4000 -k Tab &
typist=$!
pids+=("$typist")
sleep 1
# The keyboard moving to its surface on the other output and back ends nothing.
for output in HEADLESS-2 HEADLESS-1; do
  as_wayland_user swaymsg focus output "$output" >/dev/null
  sleep 0.3
  [ "$(focused_app)" = "mirukiwa-wayland@$output" ] || fail "the focus is on '$(focused_app)'"
  kill -0 "$switched" || fail "the focus moving to its surface on $output ended it"
done
as_wayland_user swaymsg workspace switched >/dev/null
exited "$switched" 2
as_wayland_user swaymsg workspace back_and_forth >/dev/null
wait "$typist" || true
[ "$code" = 0 ] || fail "another workspace: ended with '${code:-still running}'"
say "another workspace shown over it ends it with 0, the focus moving to its other output does not"

# 3. Single copy.
start_client first
first=$started
sleep 0.5
start=$(date +%s%N)
code=0
as_wayland_user "$client" >"$out/second.out" 2>&1 || code=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$code" -eq 0 ] || fail "a second copy ended with $code: $(cat "$out/second.out")"
drawing single HEADLESS-1 || fail "the first copy stopped drawing"
kill -0 "$first" || fail "the first copy ended"
ends_by_term "$first" "the first copy"
say "a second copy ends with 0 after $elapsed ms, the first goes on drawing"

# 4. The idle daemon: after a second without input it starts the client, which shows the
# core's frame (with the test seam, so that the capture can be checked).
spawn_as_wayland_user swayidle -w timeout 1 \
  "exec mirukiwa-wayland --test-seed 11 --test-frames 4 >'$out/idle.out'" >"$out/swayidle.log" 2>&1 &
idle=$!
pids+=("$idle")
chmod 777 "$out"
wait_held idle 2
matches idle HEADLESS-1 2 11 4 640 480 1 || fail "swayidle's client shows no UFOs"
# The client is swayidle's child (its shell execs it).
idle_client=$(pgrep -P "$idle" || true)
[ "$(cat "/proc/$idle_client/comm" 2>/dev/null)" = mirukiwa-waylan ] ||
  fail "swayidle's child is not the client"
kill -TERM "$idle_client"
kill "$idle"
wait "$idle" 2>/dev/null || true
chmod 755 "$out"
say "swayidle starts it, and the screen shows the core's frame with its UFOs"

# 5. --window, tiled over HEADLESS-1 first, then floating at 300 x 200.
window_rect() {
  as_wayland_user swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "mirukiwa-wayland":
        r = node["rect"]
        print("%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
start_client window --window --test-seed 5 --test-frames 3
wait_held window 1
grep -q "^held 3 640x480 scale 1$" "$out/window.out" || fail "window: $(cat "$out/window.out")"
as_wayland_user swaymsg '[app_id="mirukiwa-wayland"] floating enable, resize set 300 200' >/dev/null
wait_held window 2
grep -q "^held 3 300x200 scale 1$" "$out/window.out" || fail "resized: $(cat "$out/window.out")"
rect=$(window_rect)
[[ $rect == *" 300x200" ]] || fail "the window is at $rect"
for _ in $(seq 10); do
  as_wayland_user grim -t ppm -g "$rect" - >"$out/window.ppm"
  "$check" "$out/window.ppm" 2 5 3 300 200 1 2>"$out/window.check" && break
  sleep 0.2
done
"$check" "$out/window.ppm" 2 5 3 300 200 1 || fail "the resized window is not a fresh start"
as_wayland_user wtype -s 300 q
exited "$started" 3
[ "$code" = 0 ] || fail "q: ended with '${code:-still running}'"
start_client closed --window
sleep 0.5
as_wayland_user swaymsg '[app_id="mirukiwa-wayland"] kill' >/dev/null
exited "$started" 3
[ "$code" = 0 ] || fail "the compositor's close: ended with '${code:-still running}'"
say "--window starts afresh when resized, and q or the close ends it with 0"

# A hidden surface gets no frame callbacks, so the client commits nothing there: its window on
# a workspace that is not shown (its requests counted from libwayland's log of them).
commits() { grep -c 'wl_surface@[0-9]*\.commit' "$out/hidden.err" || true; }
MIRUKIWA_WAYLAND_PATH=/usr/bin:/bin spawn_as_wayland_user env WAYLAND_DEBUG=client "$client" \
  --window --speed 50 >"$out/hidden.out" 2>"$out/hidden.err" &
hidden=$!
pids+=("$hidden")
sleep 1
as_wayland_user swaymsg workspace hidden >/dev/null
sleep 0.5
before=$(commits)
sleep 2
hidden_commits=$(($(commits) - before))
as_wayland_user swaymsg workspace back_and_forth >/dev/null
sleep 1
shown_commits=$(($(commits) - before - hidden_commits))
ends_by_term "$hidden" "the hidden window's client"
[ "$hidden_commits" -eq 0 ] || fail "$hidden_commits commits in 2 s while hidden"
[ "$shown_commits" -gt 5 ] || fail "only $shown_commits commits in 1 s once shown again"
say "nothing is drawn while its surface is hidden ($shown_commits commits in the second after)"
# Frames without a colour change damage only the sprites' rectangles, not the whole buffer.
python3 - "$out/hidden.err" <<'END' || fail "the frames damage the whole surface"
import re, sys
rects = [tuple(map(int, m.groups())) for m in re.finditer(
    r"damage_buffer\((-?\d+), (-?\d+), (\d+), (\d+)\)", open(sys.argv[1]).read())]
whole = max(w * h for _, _, w, h in rects)
parts = [r for r in rects if r[2] <= 96 and r[3] <= 96]
print("wayland test: %d of %d damaged rectangles are a sprite's, not the whole %d pixels"
      % (len(parts), len(rects), whole))
sys.exit(0 if len(parts) >= 3 * (len(rects) - len(parts)) else 1)
END

# 6. --idle, on org_kde_kwin_idle (sway's one idle protocol): a second --idle ends with 0; the
# saver shows after a second without input, in the core's frame; a key hides it and --idle
# goes on, and shows it again a second after that key; while it waits it holds no buffer and
# sleeps; while a copy started apart shows, a second idle time shows nothing, and that copy's
# lock holds; an idle inhibitor (a window of the test's, as a playing video) keeps it hidden
# until it has gone. Each show says "held" once per output (HEADLESS-1 and HEADLESS-2).
started_at=$(idle_now_ms)
start_client idler --idle 1 --test-seed 13 --test-frames 2
idler=$started
source_name=$(idle_source "$out/idler.out")
[ "$source_name" = org_kde_kwin_idle ] || fail "idle source: '$source_name' $(cat "$out/idler.err")"
code=0
as_wayland_user "$client" --idle 1 >"$out/idle-second.out" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "a second --idle ended with $code: $(cat "$out/idle-second.out")"
wait_held idler 2
shown=$(($(idle_now_ms) - started_at))
[ "$shown" -ge 900 ] || fail "--idle 1 showed after $shown ms"
matches idle-shown HEADLESS-1 2 13 2 640 480 1 || fail "--idle shows no core frame"
[ "$(idle_buffers "$idler")" -gt 0 ] || fail "--idle shows without a buffer"
as_wayland_user wtype -s 300 a
typed=$(idle_now_ms)
idle_hidden "$idler" || fail "a key did not hide --idle's saver"
kill -0 "$idler" || fail "a key ended --idle: $(cat "$out/idler.err")"
wait_held idler 4
again=$(($(idle_now_ms) - typed))
[ "$again" -ge 800 ] || fail "--idle showed again $again ms after the key"
say "--idle 1 shows after $shown ms, a key hides it, and it shows again $again ms after the key"
# Showing, it holds the saver's lock: a copy that swayidle would start ends with 0.
code=0
as_wayland_user "$client" >"$out/idle-plain.out" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "a plain copy beside --idle's show ended with $code"
as_wayland_user wtype -s 300 a
idle_hidden "$idler" || fail "a key did not hide --idle's saver"
# Hidden, a plain copy started apart shows; --idle's next idle time shows nothing beside it.
start_client idle-apart --test-seed 13 --test-frames 2
apart=$started
wait_held idle-apart 1
sleep 1.5
[ "$(idle_held "$out/idler.out")" -eq 4 ] || fail "--idle showed beside a copy started apart"
[ "$(idle_buffers "$idler")" -eq 0 ] || fail "--idle made buffers beside a copy started apart"
ends_by_term "$apart" "the copy started apart"
say "--idle shows nothing while a copy started apart shows, and that copy's lock is kept"
# An inhibitor keeps it hidden; waiting, it holds no buffer and sleeps.
spawn_as_wayland_user "$inhibitor_client" >"$out/inhibitor.out" \
  2>"$out/inhibitor.err" &
inhibitor=$!
pids+=("$inhibitor")
for _ in $(seq 50); do grep -q inhibiting "$out/inhibitor.out" && break; sleep 0.05; done
grep -q inhibiting "$out/inhibitor.out" || fail "no inhibitor: $(cat "$out/inhibitor.err")"
as_wayland_user wtype -s 300 -k Tab
read -r switches ticks < <(idle_sleeps "$idler" 3)
[ "$(idle_held "$out/idler.out")" -eq 4 ] || fail "--idle showed while an inhibitor was held"
[ "$(idle_buffers "$idler")" -eq 0 ] || fail "--idle holds buffers while it waits"
# No timer: a tick of the frame timer or a poll would wake it every few milliseconds.
[ "$switches" -le 3 ] || fail "--idle woke $switches times in 3 s while waiting"
say "an inhibitor keeps --idle hidden; waiting 3 s it woke $switches times, used $ticks CPU ticks, held no buffer"
# sway arms its idle timers again at the next input after an inhibitor has gone.
kill "$inhibitor"
wait "$inhibitor" 2>/dev/null || true
as_wayland_user wtype -s 300 -k Tab
wait_held idler 6
say "once the inhibitor has gone, --idle shows again"
ends_by_term "$idler" "--idle"

# SIGHUP, SIGTERM and SIGINT end --idle by that signal, while it waits (--idle 60) and while it
# shows.
for signal in HUP TERM INT; do
  for state in waiting showing; do
    if [ "$state" = waiting ]; then
      start_client "idle-$signal-$state" --idle 60 --test-seed 3 --test-frames 1
      [ -n "$(idle_source "$out/idle-$signal-$state.out")" ] || fail "no idle source"
    else
      start_client "idle-$signal-$state" --idle 1 --test-seed 3 --test-frames 1
      wait_held "idle-$signal-$state" 2
    fi
    signalled "$started" "$signal"
    [ "$code" -eq "$(signal_code "$signal")" ] || fail "SIG$signal while $state: exit code $code"
    # Generous: the figure is what to look at.
    [ "$elapsed" -lt 500000 ] || fail "SIG$signal while $state: it took $elapsed us"
    say "SIG$signal ends --idle by that signal while $state, after $elapsed us"
  done
done

# A hide gives the shows' pictures back: with a 3840 x 2160 output, after the second hide (the
# allocator returns the first show's large blocks by itself, and keeps the later ones) its
# resident memory is near what it was before the first show. The bound is generous; the figures
# are measured by scripts/measure-idle.sh.
as_wayland_user swaymsg output HEADLESS-2 mode 3840x2160 scale 1 >/dev/null
start_client idle-memory --idle 1 --test-seed 3 --test-frames 1
[ -n "$(idle_source "$out/idle-memory.out")" ] || fail "no idle source"
before=$(idle_rss "$started")
for show in 1 2; do
  wait_held idle-memory $((2 * show))
  shown=$(idle_rss "$started")
  as_wayland_user wtype -s 300 a
  idle_hidden "$started" || fail "a key did not hide show $show"
done
after=$(idle_rss "$started")
[ "$after" -lt $((2 * before + 1024)) ] ||
  fail "resident after two shows and hides: $after kB, against $before kB before the first"
ends_by_term "$started" "--idle after two shows"
as_wayland_user swaymsg output HEADLESS-2 mode 800x600 scale 2 >/dev/null
say "--idle resident: $before kB before the first show, $shown kB shown, $after kB after two hides"

# 8. A guest on the overlay layer (on the headless sway, as 9 and 10 are, before 7 moves on to a
# nested one): two tiled windows on HEADLESS-1 and a full-screen one on HEADLESS-2, which has
# the keyboard (of a wtype that waits), keep their places, states and focus through a saver run,
# in which the saver is in no list of windows. Notifications are below it: one on the top layer
# shown before it started (where mako shows them), and one on the overlay layer that comes while
# it runs. (sway stacks the surfaces of one layer oldest on top, and the protocol gives a
# client no say in that order, so one already on the overlay layer stays above it there.)
# The windows are the client's own --window, which takes no lock.
# The windows of these PIDs in sway's tree, one line each: PID, place, full screen, focus.
window_states() {
  as_wayland_user swaymsg -t get_tree -r | python3 -c '
import json, sys
pids = set(map(int, sys.argv[1:]))
def walk(node):
    if node.get("pid") in pids:
        r = node["rect"]
        print(node["pid"], "%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"]),
              "fullscreen" if node.get("fullscreen_mode") else "-",
              "focused" if node.get("focused") else "-")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$@"
}
# window_count N PIDS...: waits until sway's tree holds N windows of these PIDs.
window_count() {
  local count=$1
  shift
  for _ in $(seq 50); do
    [ "$(window_states "$@" | wc -l)" -eq "$count" ] && return 0
    sleep 0.1
  done
  fail "sway shows $(window_states "$@" | wc -l) of $count windows"
}
# shows_notice CAPTURE SCALE: whether the capture shows all of a 100 x 50 notification's red (a
# sprite has some red, never that much).
shows_notice() {
  python3 - "$1" "$2" <<'END'
import sys
data = open(sys.argv[1], "rb").read()
# Binary PPM: the header's four fields, then RGB triples.
pixels = data.split(maxsplit=4)[4]
red = sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i:i + 3] == b"\xff\x00\x00")
sys.exit(0 if red >= 100 * 50 * int(sys.argv[2]) ** 2 else 1)
END
}
# notify NAME LAYER [exclusive]: a 100 x 50 notification on the focused output (holding the
# keyboard), its PID in $started.
notify() {
  spawn_as_wayland_user "$tool" notice 100 50 "${@:2}" >"$out/$1.out" 2>&1 &
  started=$!
  pids+=("$started")
  for _ in $(seq 50); do grep -q shown "$out/$1.out" && return 0; sleep 0.1; done
  fail "$1: no notification shown: $(cat "$out/$1.out")"
}
as_wayland_user swaymsg focus output HEADLESS-1 >/dev/null
start_client tiled-a --window
tiled_a=$started
window_count 1 "$tiled_a"
start_client tiled-b --window
tiled_b=$started
window_count 2 "$tiled_a" "$tiled_b"
notify notice-top top
notice_top=$started
capture notice-top HEADLESS-1
shows_notice "$out/notice-top.ppm" 1 || fail "the notification is not shown"
as_wayland_user swaymsg focus output HEADLESS-2 >/dev/null
start_client full --window
full=$started
window_count 1 "$full"
as_wayland_user swaymsg "[pid=$full] fullscreen enable" >/dev/null
spawn_as_wayland_user wtype -s 60000 -k Tab &
typist=$!
pids+=("$typist")
sleep 0.5
before=$(window_states "$tiled_a" "$tiled_b" "$full")
grep -q "^$full .* fullscreen focused$" <<<"$before" || fail "the window is not full screen: $before"
start_client guest --test-seed 7 --test-frames 2
guest=$started
wait_held guest 2
notify notice-overlay overlay
notice_overlay=$started
matches guest-1 HEADLESS-1 2 7 2 640 480 1 || fail "the saver is not above the tiled windows"
matches guest-2 HEADLESS-2 2 7 2 400 300 2 ||
  fail "the saver is not above the full-screen window and the notification"
# While it runs, the keyboard is its own, so that no window is shown focused.
during=$(window_states "$tiled_a" "$tiled_b" "$full" "$guest" | cut -d' ' -f1-3)
[ "$during" = "$(cut -d' ' -f1-3 <<<"$before")" ] || fail "while it runs, the windows are
$during
and were
$before"
as_wayland_user wtype -s 300 a
exited "$guest" 3
[ "$code" = 0 ] || fail "a key over the windows: ended with '${code:-still running}'"
sleep 0.3
after=$(window_states "$tiled_a" "$tiled_b" "$full")
[ "$after" = "$before" ] || fail "after it ended, the windows are
$after
and were
$before"
capture notices-after-1 HEADLESS-1
capture notices-after-2 HEADLESS-2
if ! shows_notice "$out/notices-after-1.ppm" 1 || ! shows_notice "$out/notices-after-2.ppm" 2; then
  fail "the notifications are not shown after it"
fi
helpers=("$tiled_a" "$tiled_b" "$full" "$notice_top" "$notice_overlay" "$typist")
for pid in "${helpers[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${helpers[@]}"; do wait "$pid" || true; done
say "the windows keep their places, full screen and focus, and notifications are below the saver"

# 9. The pointer, through a virtual pointer on the seat, placed before the saver starts: placed
# at that spot again, it leaves it running; moved by one pixel, it ends it with 0.
# The area of the outputs, for a place given in it.
extent=$(as_wayland_user swaymsg -t get_outputs -r | python3 -c '
import json, sys
outputs = [o["rect"] for o in json.load(sys.stdin) if o["active"]]
print(max(r["x"] + r["width"] for r in outputs), max(r["y"] + r["height"] for r in outputs))')
mkfifo "$out/pointer.in"
spawn_as_wayland_user "$tool" pointer <"$out/pointer.in" >"$out/pointer.out" 2>&1 &
mover=$!
pids+=("$mover")
exec 7>"$out/pointer.in"
moves=0
# Moves the pointer, and waits until the compositor has taken the move.
point() {
  echo "$*" >&7
  moves=$((moves + 1))
  for _ in $(seq 50); do
    [ "$(grep -c '^ok$' "$out/pointer.out")" -ge "$moves" ] && return 0
    sleep 0.05
  done
  fail "the virtual pointer did not move: $(cat "$out/pointer.out")"
}
# shellcheck disable=SC2086
point to 100 100 $extent
start_client pointed --test-seed 7 --test-frames 1
pointing=$started
wait_held pointed 2
for _ in 1 2; do
  # shellcheck disable=SC2086
  point to 100 100 $extent
  exited "$pointing" 1
  [ -z "$code" ] || fail "the pointer placed at the same spot ended it with $code"
done
point by 1 0
exited "$pointing" 2
[ "$code" = 0 ] || fail "a one-pixel move: ended with '${code:-still running}'"
exec 7>&-
wait "$mover" || fail "the virtual pointer's client failed: $(cat "$out/pointer.out")"
say "the pointer placed at the same spot keeps it, a move by one pixel ends it with 0"

# 10. Never unseen: a surface that held the keyboard before it started (as a locker's does, or
# an overview's) keeps it, on the overlay layer and as full-screen toplevels. On a seat without
# a keyboard it runs on; with one, it ends with 0 once the keyboard has not reached it for a
# while.
# One on each output: sway gives the keyboard to the oldest such surface of each output it
# arranges.
holders=()
for output in HEADLESS-1 HEADLESS-2; do
  as_wayland_user swaymsg focus output "$output" >/dev/null
  notify "holder-$output" overlay exclusive
  holders+=("$started")
done
for role in overlay toplevel; do
  [ "$role" = toplevel ] && client_env=(MIRUKIWA_WAYLAND_NO_OVERLAY=1)
  start_client "unseen-alone-$role" --test-seed 7 --test-frames 1
  alone=$started
  wait_held "unseen-alone-$role" 2
  exited "$alone" 4
  [ -z "$code" ] || fail "$role, no keyboard on the seat: it ended by itself with $code"
  ends_by_term "$alone" "$role, no keyboard on the seat"
  spawn_as_wayland_user wtype -s 60000 -k Tab &
  typist=$!
  pids+=("$typist")
  sleep 0.5
  start=$(date +%s%N)
  start_client "unseen-$role"
  exited "$started" 8
  elapsed=$((($(date +%s%N) - start) / 1000000))
  [ "$code" = 0 ] || fail "$role, never reached by the keyboard: ended with '${code:-still running}'"
  kill -TERM "$typist"
  wait "$typist" || true
  client_env=()
  say "$role: never reached by the keyboard of the seat, it ends with 0 after $elapsed ms; with no keyboard there it runs on"
done
# --idle whose show the holders keep out of sight: the unseen rule hides it, and it shows again
# while the seat is still idle, with no input.
spawn_as_wayland_user wtype -s 60000 -k Tab &
typist=$!
pids+=("$typist")
sleep 0.5
start_client unseen-idle --idle 1 --test-seed 7 --test-frames 1
wait_held unseen-idle 2
start=$(date +%s%N)
idle_hidden "$started" || true
idle_hidden "$started" || fail "--idle kept out of sight: the unseen rule did not hide it"
wait_held unseen-idle 4
elapsed=$((($(date +%s%N) - start) / 1000000))
ends_by_term "$started" "--idle kept out of sight"
kill -TERM "$typist"
wait "$typist" || true
say "--idle kept out of sight: hidden by the unseen rule, it shows again $elapsed ms after its first show, the seat still idle"
kill -TERM "${holders[@]}"
for pid in "${holders[@]}"; do wait "$pid" || true; done

# 13. The ending key stays with the saver: a key ends it on its press, but its surfaces stay
# (as the client's trace shows) until that key's release, which therefore reaches no window: the
# window that gets the keyboard back sees no key at all. A key held longer ends it after half a
# second, while it is still down.
spawn_as_wayland_user env WAYLAND_DEBUG=1 "$client" --window >/dev/null 2>"$out/held-window.trace" &
traced_window=$!
pids+=("$traced_window")
sleep 0.5
spawn_as_wayland_user env WAYLAND_DEBUG=1 "$client" --test-seed 7 --test-frames 1 \
  >"$out/held.out" 2>"$out/held.trace" &
saver=$!
pids+=("$saver")
wait_held held 2
as_wayland_user wtype -s 300 -P a -s 300 -p a -s 500
exited "$saver" 3
[ "$code" = 0 ] || fail "a key held 300 ms: the saver ended with '${code:-still running}'"
python3 - "$out/held.trace" <<'END' || fail "the saver's surfaces went before the key's release"
import re, sys
trace = open(sys.argv[1]).read().splitlines()
def first(pattern):
    return next((i for i, line in enumerate(trace) if re.search(pattern, line)), None)
# wtype's own keymap gives the key its code.
press = first(r"wl_keyboard@\d+\.key\(\d+, \d+, \d+, 1\)")
key = re.search(r"key\(\d+, \d+, (\d+), 1\)", trace[press]).group(1) if press is not None else "-"
release = first(r"wl_keyboard@\d+\.key\(\d+, \d+, %s, 0\)" % key)
gone = first(r"-> wl_surface@\d+\.destroy\(\)")
print("wayland test: trace lines: press %s, release %s, first surface destroyed %s" % (press, release, gone))
sys.exit(0 if press is not None and release is not None and press < release < gone else 1)
END
grep -q "wl_keyboard@[0-9]*\.enter" "$out/held-window.trace" ||
  fail "the window never got the keyboard back"
keys=$(grep -c "wl_keyboard@[0-9]*\.key(" "$out/held-window.trace" || true)
[ "$keys" -eq 0 ] || fail "the window got $keys key events: $(grep "wl_keyboard@[0-9]*\.key(" "$out/held-window.trace")"
say "a key ends it on its release, its surfaces kept until then; the window behind gets no key"
start_client held-long --test-seed 7 --test-frames 1
long=$started
wait_held held-long 2
spawn_as_wayland_user wtype -s 300 -P a -s 2000 -p a &
typist=$!
pids+=("$typist")
sleep 0.3
start=$(date +%s%N)
exited "$long" 2
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$code" = 0 ] || fail "a key held 2 s: the saver ended with '${code:-still running}'"
kill -0 "$typist" 2>/dev/null || fail "a key held 2 s: the saver waited for its release"
say "a key held down ends it after about half a second ($elapsed ms after the press), still down"
wait "$typist" || true
ends_by_term "$traced_window" "the window"

# 7. Outputs, on sway nested in the headless one with two outputs (windows WL-1 and WL-2 side
# by side on HEADLESS-1).
as_wayland_user swaymsg output HEADLESS-2 disable >/dev/null
inner=$(mirukiwa_test_folder)
printf 'xwayland disable\ndefault_border none\noutput * bg #ffffff solid_color\n' >"$inner/config"
outer_display=$MIRUKIWA_WAYLAND_RUNTIME/$MIRUKIWA_WAYLAND_DISPLAY
outer_sock=$MIRUKIWA_SWAYSOCK
spawn_as_wayland_user env XDG_RUNTIME_DIR="$inner" WAYLAND_DISPLAY="$outer_display" \
  WLR_BACKENDS=wayland WLR_WL_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$inner/config" >"$out/nested-sway.log" 2>&1 &
nested=$!
pids+=("$nested")
for _ in $(seq 50); do
  [ -S "$inner/wayland-1" ] && ls "$inner"/sway-ipc.* >/dev/null 2>&1 && break
  sleep 0.1
done
# From here on the client, swaymsg and grim talk to the nested sway.
saved_runtime=$MIRUKIWA_WAYLAND_RUNTIME
MIRUKIWA_WAYLAND_RUNTIME=$inner MIRUKIWA_WAYLAND_DISPLAY=wayland-1
MIRUKIWA_SWAYSOCK=$(ls "$inner"/sway-ipc.*)
[ "$(outputs)" = "WL-1 WL-2" ] || fail "the nested outputs are $(outputs)"
start_client outputs
moving=$started
drawing outputs-1 WL-1 || fail "it does not draw on WL-1"
drawing outputs-2 WL-2 || fail "it does not draw on WL-2"
# Closing WL-2's window in the outer sway removes the output.
MIRUKIWA_SWAYSOCK=$outer_sock MIRUKIWA_WAYLAND_RUNTIME=$saved_runtime \
  as_wayland_user swaymsg '[title="wlroots - WL-2"] kill' >/dev/null
for _ in $(seq 20); do [ "$(outputs)" = "WL-1" ] && break; sleep 0.1; done
[ "$(outputs)" = "WL-1" ] || fail "WL-2 was not removed: $(outputs)"
sleep 0.3
kill -0 "$moving" || fail "it ended when WL-2 went: $(cat "$out/outputs.err")"
drawing outputs-removed WL-1 || fail "it stopped drawing on WL-1 when WL-2 went"
as_wayland_user swaymsg create_output >/dev/null
new=
for _ in $(seq 20); do
  new=$(outputs | tr ' ' '\n' | grep -vx WL-1 || true)
  [ -n "$new" ] && break
  sleep 0.1
done
[ -n "$new" ] || fail "no output was added"
sleep 0.3
drawing outputs-added "$new" || fail "it does not draw on the added output $new"
# The added output shows the client's picture, not the compositor's white.
python3 - "$out/outputs-added-b.ppm" <<'END' || fail "$new shows white, not the saver"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if data.count(b"\xff\xff\xff") * 3 < len(data) // 2 else 1)
END
drawing outputs-kept WL-1 || fail "it stopped drawing on WL-1 when $new came"
ends_by_term "$moving" "after the outputs changed"
MIRUKIWA_WAYLAND_RUNTIME=$saved_runtime
say "an output removed takes its surface with it, one added gets its own, the rest go on"

# 11. The focused output's removal, on the nested sway with a keyboard on its seat (of a wtype
# that waits), on the overlay layer and as full-screen toplevels: the keyboard reaches its
# surface on the other output and a key ends it, or it has ended by itself with 0; either way a
# new copy then runs, and draws.
MIRUKIWA_WAYLAND_RUNTIME=$inner
nested_outputs() { outputs | tr ' ' '\n' | sort -t- -k2 -n | tr '\n' ' ' | sed 's/ $//'; }
# Adds outputs until there are N, and prints their names.
nested_grow() {
  while [ "$(nested_outputs | wc -w)" -lt "$1" ]; do
    local had
    had=$(nested_outputs | wc -w)
    as_wayland_user swaymsg create_output >/dev/null
    for _ in $(seq 20); do
      [ "$(nested_outputs | wc -w)" -gt "$had" ] && break
      sleep 0.1
    done
  done
  nested_outputs
}
# Removes the nested outputs named, all in one command of the outer sway.
nested_remove() {
  local command="" name
  for name in "$@"; do command+="[title=\"wlroots - $name\"] kill; "; done
  MIRUKIWA_SWAYSOCK=$outer_sock MIRUKIWA_WAYLAND_RUNTIME=$saved_runtime \
    as_wayland_user swaymsg "$command" >/dev/null
}
# The output whose surface the keyboard entered last, from the client's protocol log: its
# outputs, bound in the order the compositor made them, are the outputs in the order of their
# numbers.
focused_output() {
  python3 - "$1" "$(nested_outputs)" <<'END'
import re, sys
log = open(sys.argv[1]).read()
names = sys.argv[2].split()
bound = re.findall(r'bind\(\d+, "wl_output", \d+, new id \[unknown\]@(\d+)\)', log)
role_of = dict(re.findall(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", log))
toplevel = {t: role_of[x] for x, t in re.findall(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", log)}
output_of = {toplevel[t]: o for t, o in re.findall(r"xdg_toplevel@(\d+)\.set_fullscreen\(wl_output@(\d+)\)", log)}
output_of.update({s: o for s, o in re.findall(r"get_layer_surface\(new id zwlr_layer_surface_v1@\d+, wl_surface@(\d+), wl_output@(\d+)", log)})
entered = re.findall(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+)", log)
if entered and output_of.get(entered[-1]) in bound:
    print(names[bound.index(output_of[entered[-1]])])
END
}
spawn_as_wayland_user wtype -s 60000 -k Tab &
typist=$!
pids+=("$typist")
sleep 0.5
for role in overlay toplevel; do
  client_env=(WAYLAND_DEBUG=client)
  [ "$role" = toplevel ] && client_env+=(MIRUKIWA_WAYLAND_NO_OVERLAY=1)
  [ "$(nested_grow 2 | wc -w)" -eq 2 ] || fail "the nested sway has the outputs $(nested_outputs)"
  start_client "removed-$role"
  removed=$started
  focused=
  for _ in $(seq 50); do
    focused=$(focused_output "$out/removed-$role.err")
    [ -n "$focused" ] && break
    sleep 0.1
  done
  [ -n "$focused" ] || fail "$role: the keyboard reached none of its surfaces"
  kept=$(nested_outputs | tr ' ' '\n' | grep -vx "$focused")
  nested_remove "$focused"
  exited "$removed" 4
  if [ -z "$code" ]; then
    how="a key then ended it"
    as_wayland_user wtype -s 300 a
    exited "$removed" 3
  else
    how="it ended by itself"
  fi
  [ "$code" = 0 ] || fail "$role, $focused removed: ended with '${code:-still running}'"
  client_env=()
  start_client "after-$role"
  after=$started
  drawing "after-$role" "$kept" || fail "$role: a new copy does not draw"
  kill -0 "$after" || fail "$role: a new copy ended at once"
  ends_by_term "$after" "$role: the new copy"
  say "$role: the focused output $focused removed, $how with 0, and a new copy runs"
done

# 12. A storm of outputs, with a keyboard on the seat: three added and two removed in quick
# turns, then two removed at once, leave it running and drawing, and a key then ends it with 0.
nested_grow 2 >/dev/null
start_client storm
storm=$started
first=$(nested_outputs | cut -d' ' -f1)
drawing storm-before "$first" || fail "it does not draw before the storm"
had=$(nested_outputs)
for _ in 1 2 3; do
  as_wayland_user swaymsg create_output >/dev/null
  sleep 0.05
done
for _ in $(seq 20); do [ "$(nested_outputs | wc -w)" -eq 5 ] && break; sleep 0.1; done
added=$(nested_outputs | tr ' ' '\n' | grep -vxF -f <(tr ' ' '\n' <<<"$had") | tr '\n' ' ')
# shellcheck disable=SC2086
set -- $added
[ $# -eq 3 ] || fail "the storm added '$added'"
nested_remove "$1"
sleep 0.05
nested_remove "$2"
as_wayland_user swaymsg create_output >/dev/null
sleep 0.1
# Two at once: the last one added and the other from before the storm.
nested_remove "$3" "$(cut -d' ' -f2 <<<"$had")"
for _ in $(seq 20); do [ "$(nested_outputs | wc -w)" -eq 2 ] && break; sleep 0.1; done
exited "$storm" 1
[ -z "$code" ] || fail "the storm ended it with $code: $(cat "$out/storm.err")"
drawing storm-after "$first" || fail "it stopped drawing on $first in the storm"
as_wayland_user wtype -s 300 a
exited "$storm" 3
[ "$code" = 0 ] || fail "a key after the storm: ended with '${code:-still running}'"
MIRUKIWA_WAYLAND_RUNTIME=$saved_runtime
say "outputs added and removed in a storm, two at once, leave it running, and a key ends it with 0"
