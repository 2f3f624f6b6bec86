#!/usr/bin/env bash
# A Wayland-only machine builds mirukiwa-wayland: the X11 development headers are hidden (an empty
# /usr/include/X11 in a mount namespace of this script's own), the tree is configured afresh, the
# configure says it leaves the X11 hack out, mirukiwa-wayland builds, and it links no X library.
# Run as root.
#
#   tests/linux/without-x11.sh [BUILD]   (BUILD: a folder for this build, build/without-x11 by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/without-x11}
if [[ ${MIRUKIWA_X11_HIDDEN:-} != 1 ]]; then
  exec unshare --mount --fork env MIRUKIWA_X11_HIDDEN=1 "$0" "$build"
fi
mount --make-rprivate /
mount -t tmpfs none /usr/include/X11
fail() {
  echo "without-x11 test: $*" >&2
  exit 1
}
rm -rf "$build"
log=$(cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMIRUKIWA_TESTS=OFF \
  -DMIRUKIWA_BENCH=OFF 2>&1) || fail "the configure failed: $log"
grep -q "the X11 hack mirukiwa is not built" <<<"$log" || fail "the configure did not leave X11 out"
cmake --build "$build" -j "$(nproc)" --target mirukiwa-wayland >"$build.log" 2>&1 ||
  fail "mirukiwa-wayland did not build: $(tail -n 20 "$build.log")"
[[ ! -e $build/x11 ]] || fail "the X11 hack's folder was configured"
libraries=$(readelf -d "$build/wayland/mirukiwa-wayland" | grep NEEDED)
if grep -qiE 'libX(11|ext)' <<<"$libraries"; then fail "it links X: $libraries"; fi
echo "without-x11 test: with no X11 headers the configure leaves the hack out and mirukiwa-wayland builds"
