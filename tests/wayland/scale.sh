#!/usr/bin/env bash
# The Wayland client's outputs at every scale, on real compositors (run as root, after the
# native build):
#   1. sway: an 8192 x 8192 output changed to scale 3 keeps its saver (the new scale is taken
#      with the output's new size, never with the old), which shows the core's frame of the new
#      field there, and the other output goes on; the client's peak memory stays near one set of
#      buffers per output (its figures are printed). A 1920 x 1080 output changed to scale 2
#      makes no buffers of the old size at the new scale: the peak stays where it was. As
#      full-screen toplevels, over that output's scale going to 1 and back to 2, no commit in
#      the client's WAYLAND_DEBUG trace is larger than the configure acknowledged before it.
#   2. sway: an output whose buffers cannot be made (wider than a buffer may be) shows nothing
#      and says so once on stderr, while the saver goes on on the other; once no output can
#      show it, it ends with 1.
#   3. KWin at scale 1.5 (which offers a fractional scale and a viewport): the buffer is the
#      output's physical size, every field pixel a whole 2 x 2 block of it, and the capture is
#      the core's frame of the physical size halved, pixel for pixel, with no colour of a
#      resampling. At 2.5 on an output whose physical width is not a whole number of blocks,
#      the blocks are 3 x 3 and the pixels past the last one are the background.
#   4. weston, whose screenshooter keeps the unused byte of an XRGB pixel as alpha: its
#      screenshot is the core's frame, opaque (with that byte 0 it would be transparent black).
# Captures are left in build/native/wayland-scale/.
#
#   tests/wayland/scale.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target mirukiwa-wayland wayland_capture_check \
  wayland_fake_input >/dev/null
client=$PWD/$build/wayland/mirukiwa-wayland
check=$PWD/$build/tests/wayland/wayland_capture_check
out=$PWD/$build/wayland-scale
rm -rf "$out"
mkdir -p "$out"
chmod 755 "$out"
# shellcheck source=scripts/sway.sh
source scripts/sway.sh
MIRUKIWA_FAKE_INPUT=$PWD/$build/tests/wayland/wayland_fake_input
# shellcheck source=scripts/kwin.sh
source scripts/kwin.sh
# shellcheck source=tests/wayland/clients.sh
source tests/wayland/clients.sh

pids=()
cleanup() {
  end_clients
  mirukiwa_stop_sway
  mirukiwa_stop_compositor
  mirukiwa_end "${weston:-}"
  [ -z "${weston:-}" ] || mirukiwa_compositor_forget
}
trap cleanup EXIT
fail() {
  echo "wayland scale test: $*" >&2
  exit 1
}
say() { echo "wayland scale test: $*"; }

# held NAME LINE: waits until the client has said that held frame (it is on the screen).
held() {
  for _ in $(seq 200); do
    grep -qx "$2" "$out/$1.out" 2>/dev/null && return 0
    kill -0 "$started" 2>/dev/null || break
    sleep 0.1
  done
  fail "$1: no '$2' (stdout: $(cat "$out/$1.out"); stderr: $(cat "$out/$1.err"))"
}
# The peak of the client's resident memory so far, in kB.
peak() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# cut_capture WIDTH HEIGHT [sliver]: the PPM capture on stdin cut to its top left WIDTH x HEIGHT
# pixels, on stdout. With "sliver", only when the pixels cut off are all in the picture's
# background colour (its most common one); nothing otherwise.
cut_capture() {
  python3 -c '
import collections, re, sys
data = sys.stdin.buffer.read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
width, height = int(header.group(1)), int(header.group(2))
pixels = data[header.end():]
want_width, want_height = int(sys.argv[1]), int(sys.argv[2])
row = lambda y, start, end: pixels[(y * width + start) * 3:(y * width + end) * 3]
kept = b"".join(row(y, 0, want_width) for y in range(want_height))
if len(sys.argv) > 3:
    rest = b"".join(row(y, want_width, width) for y in range(want_height))
    rest += pixels[want_height * width * 3:]
    colours = lambda part: {part[i:i + 3] for i in range(0, len(part), 3)}
    every7th = (kept[i:i + 3] for i in range(0, len(kept), 3 * 7))
    background = collections.Counter(every7th).most_common(1)[0][0]
    if colours(rest) - {background}:
        sys.exit("the pixels past the blocks are %s, not the background %s"
                 % (colours(rest), background))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (want_width, want_height) + kept)' "$@"
}
# shows NAME OUTPUT COUNT SEED FRAMES WIDTH HEIGHT SCALE: whether the output shows the core's
# frame from its top left corner, each field pixel a block. An output whose size is not a whole
# number of blocks (8192 at scale 3) has a sliver at its right and bottom edges that no surface
# covers: the capture is cut to the blocks.
shows() {
  local name=$1 output=$2
  for _ in $(seq 5); do
    as_wayland_user grim -t ppm -o "$output" - |
      cut_capture $(($6 * $8)) $(($7 * $8)) >"$out/$name.ppm"
    "$check" "$out/$name.ppm" "${@:3}" 2>"$out/$name.check" && return 0
    sleep 0.3
  done
  cat "$out/$name.check" >&2
  return 1
}
# kwin_shows NAME COUNT SEED FRAMES WIDTH HEIGHT SCALE: the same for KWin's one output, whose
# pixels past the last whole block must be the background.
kwin_shows() {
  local name=$1
  for _ in $(seq 5); do
    mirukiwa_compositor_capture "$out/$name.png"
    convert "$out/$name.png" ppm:- |
      cut_capture $(($5 * $7)) $(($6 * $7)) sliver >"$out/$name.ppm" 2>"$out/$name.check" &&
      "$check" "$out/$name.ppm" "${@:2}" 2>"$out/$name.check" && return 0
    sleep 0.3
  done
  cat "$out/$name.check" >&2
  return 1
}

mirukiwa_start_sway 640x480 || fail "no compositor"
as_wayland_user swaymsg create_output >/dev/null
as_wayland_user swaymsg output HEADLESS-2 mode 8192x8192 >/dev/null

# 1. The large output's new scale.
start_client large --test-seed 7 --test-frames 6 --count 3
held large "held 6 640x480 scale 1"
held large "held 6 8192x8192 scale 1"
# Captured before as after: sway captures the other output as black while one of 8192 x 8192 at
# scale 3 (2730.67 logical pixels wide) is beside it, unless it was captured once before.
shows large-1 HEADLESS-1 3 7 6 640 480 1 || fail "HEADLESS-1 is not the core's frame"
before=$(peak "$started")
as_wayland_user swaymsg output HEADLESS-2 scale 3 >/dev/null
held large "held 6 2730x2730 scale 3"
after=$(peak "$started")
kill -0 "$started" 2>/dev/null || fail "scale 3 ended it: $(cat "$out/large.err")"
shows large-1b HEADLESS-1 3 7 6 640 480 1 || fail "HEADLESS-1 changed with HEADLESS-2"
shows large-2 HEADLESS-2 3 7 6 2730 2730 3 || fail "HEADLESS-2 at scale 3 is not the core's frame"
[ ! -s "$out/large.err" ] || fail "it said: $(cat "$out/large.err")"
# One set is the frame picture and the buffers of each output (two, and a third while the
# compositor holds both), at the larger of its two scales.
set_kb=$(((8192 * 8192 * 4 * 4 + 640 * 480 * 4 * 4) / 1024))
say "peak memory ${before} kB at scale 1, ${after} kB after scale 3 (one set: ${set_kb} kB)"
[ "$after" -le $((before + before / 10)) ] || fail "the new scale raised the peak memory"
[ "$after" -le $((set_kb + set_kb / 4 + 65536)) ] || fail "more than one set of buffers"
ends_by_term "$started" "after the new scale"
say "an 8192x8192 output at scale 3 shows the core's frame in 3x3 blocks, and the other goes on"
as_wayland_user swaymsg output HEADLESS-2 mode 1920x1080 scale 1 >/dev/null
start_client double --test-seed 7 --test-frames 6 --count 3
held double "held 6 1920x1080 scale 1"
before=$(peak "$started")
as_wayland_user swaymsg output HEADLESS-2 scale 2 >/dev/null
held double "held 6 960x540 scale 2"
after=$(peak "$started")
say "peak memory ${before} kB at 1920x1080, ${after} kB after scale 2"
[ "$after" -le $((before + before / 10)) ] || fail "scale 2 raised the peak memory"
ends_by_term "$started" "after scale 2"
# As full-screen toplevels (GNOME's and weston's role), under WAYLAND_DEBUG: over the scale going
# to 1 and back to 2, no commit carries a buffer larger, in logical pixels, than the last
# configure the client acknowledged (xdg-shell makes that size a maximum): the larger size waits
# for its configure.
client_env=(MIRUKIWA_WAYLAND_NO_OVERLAY=1 WAYLAND_DEBUG=1)
start_client traced --test-seed 7 --test-frames 6 --count 3
client_env=()
held traced "held 6 960x540 scale 2"
as_wayland_user swaymsg output HEADLESS-2 scale 1 >/dev/null
held traced "held 6 1920x1080 scale 1"
shows traced HEADLESS-2 3 7 6 1920 1080 1 || fail "as a toplevel at scale 1 it is not the core's frame"
as_wayland_user swaymsg output HEADLESS-2 scale 2 >/dev/null
for _ in $(seq 50); do
  [ "$(grep -c "^held 6 960x540 scale 2$" "$out/traced.out")" -ge 2 ] && break
  sleep 0.1
done
ends_by_term "$started" "as toplevels, after scale 1 and 2"
python3 - "$out/traced.err" <<'END' || fail "a commit was larger than the configure it followed"
import re, sys
# Each toplevel's wl_surface, its last configure acknowledged, and the buffers as made.
toplevel_of, surface_of, pending, acked = {}, {}, {}, {}
buffers, scale, attached = {}, {}, {}
commits = larger = 0
for line in open(sys.argv[1]):
    if m := re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line):
        surface_of[m[1]] = m[2]
    elif m := re.search(r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line):
        toplevel_of[m[2]] = m[1]
    elif m := re.search(r" xdg_toplevel@(\d+)\.configure\((\d+), (\d+),", line):
        pending[toplevel_of.get(m[1])] = (int(m[2]), int(m[3]))
    elif m := re.search(r"-> xdg_surface@(\d+)\.ack_configure\(", line):
        acked[surface_of.get(m[1])] = pending.get(m[1], (0, 0))
    elif m := re.search(r"-> wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+),", line):
        buffers[m[1]] = (int(m[2]), int(m[3]))
    elif m := re.search(r"-> wl_surface@(\d+)\.set_buffer_scale\((\d+)\)", line):
        scale[m[1]] = int(m[2])
    elif m := re.search(r"-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),", line):
        attached[m[1]] = m[2]
    elif m := re.search(r"-> wl_surface@(\d+)\.commit\(\)", line):
        buffer = attached.pop(m[1], None)
        if buffer is None or m[1] not in acked:
            continue
        commits += 1
        block = scale.get(m[1], 1)
        width, height = buffers[buffer][0] // block, buffers[buffer][1] // block
        most = acked[m[1]]
        # 0 leaves that side to the client.
        if (most[0] and width > most[0]) or (most[1] and height > most[1]):
            larger += 1
            print("%dx%d after a configure of %dx%d: %s" % (width, height, *most, line.strip()))
print("wayland scale test: %d commits with a buffer over the scale changes, %d larger than the "
      "configure acknowledged before" % (commits, larger))
sys.exit(1 if larger or not commits else 0)
END
say "as toplevels, a scale change commits no buffer larger than the configure it follows"

# 2. An output wider than any buffer may be (its pool's size is a 32-bit number) shows nothing.
as_wayland_user swaymsg output HEADLESS-2 mode 800x600 scale 1 >/dev/null
start_client wide --test-seed 7 --test-frames 6 --count 3
held wide "held 6 640x480 scale 1"
held wide "held 6 800x600 scale 1"
shows wide-1 HEADLESS-1 3 7 6 640 480 1 || fail "HEADLESS-1 is not the core's frame"
as_wayland_user swaymsg output HEADLESS-2 mode 40000x64 >/dev/null
for _ in $(seq 50); do
  [ -s "$out/wide.err" ] && break
  sleep 0.1
done
sleep 0.5
kill -0 "$started" 2>/dev/null || fail "an output without buffers ended it: $(cat "$out/wide.err")"
[ "$(wc -l <"$out/wide.err")" -eq 1 ] || fail "it said: $(cat "$out/wide.err")"
grep -q "shows nothing" "$out/wide.err" || fail "it said: $(cat "$out/wide.err")"
shows wide-1b HEADLESS-1 3 7 6 640 480 1 || fail "HEADLESS-1 stopped with HEADLESS-2"
say "an output without buffers says once '$(cat "$out/wide.err")', and the other goes on"
as_wayland_user swaymsg output HEADLESS-1 mode 40000x64 >/dev/null
code=
for _ in $(seq 50); do
  if ! kill -0 "$started" 2>/dev/null; then
    code=0
    wait "$started" || code=$?
    break
  fi
  sleep 0.1
done
[ "$code" = 1 ] || fail "with no output left to show it, it ended with '${code:-still running}'"
say "with no output left to show it, it ends with 1: $(tail -n 1 "$out/wide.err")"
mirukiwa_stop_sway

# 3. KWin at 1.5: 1920 x 1080 logical pixels are 2880 x 1620 physical ones, 1440 x 810 blocks.
mirukiwa_start_kwin 1920x1080 1 1.5 || fail "KWin did not start"
start_client kwin --test-seed 7 --test-frames 6 --count 3
held kwin "held 6 1440x810 scale 2"
kwin_shows kwin 3 7 6 1440 810 2 || fail "KWin at 1.5 does not show the core's frame"
ends_by_term "$started" "on KWin"
mirukiwa_stop_compositor
say "on KWin at 1.5 every field pixel is a whole 2x2 block of the core's frame"
# 1281 x 721 at 2.5 are 3203 x 1803 physical pixels: 1067 x 601 blocks of 3, and two columns.
mirukiwa_start_kwin 1281x721 1 2.5 || fail "KWin did not start"
start_client kwin-odd --test-seed 7 --test-frames 6 --count 3
held kwin-odd "held 6 1067x601 scale 3"
kwin_shows kwin-odd 3 7 6 1067 601 3 || fail "KWin at 2.5 does not show the core's frame"
ends_by_term "$started" "on KWin"
mirukiwa_stop_compositor
say "on KWin at 2.5 every field pixel is a whole 3x3 block, and the pixels past them the background"

# 4. weston on its headless backend; --debug lets a client other than its own take screenshots.
mirukiwa_compositor_folder || fail "no runtime folder"
spawn_as_wayland_user weston --backend=headless-backend.so --use-pixman --width=320 --height=240 \
  --socket=wayland-0 --idle-time=0 --debug >"$out/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do
  [ -S "$MIRUKIWA_WAYLAND_RUNTIME/wayland-0" ] && break
  sleep 0.1
done
MIRUKIWA_WAYLAND_DISPLAY=wayland-0
start_client weston --test-seed 7 --test-frames 6 --count 3
held weston "held 6 320x240 scale 1"
# shellcheck disable=SC2016  # the folder is the inner shell's $0
as_wayland_user sh -c 'cd "$0" && exec weston-screenshooter' "$MIRUKIWA_WAYLAND_RUNTIME" ||
  fail "weston-screenshooter failed"
convert "$MIRUKIWA_WAYLAND_RUNTIME"/wayland-screenshot-*.png "$out/weston.ppm"
"$check" "$out/weston.ppm" 3 7 6 320 240 1 || fail "weston's screenshot is not the core's frame"
ends_by_term "$started" "on weston"
say "weston's screenshooter sees the saver opaque"
