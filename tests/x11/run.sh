#!/usr/bin/env bash
# The Linux tests beyond ctest (which runs the hack's own tests with the native preset): the
# real XScreenSaver daemon running mirukiwa as an unprivileged user, and the Debian packages
# (the hack's and the Wayland client's) made, checked, installed, run (the hack also by MATE's
# screen saver, mate.sh) and removed. Run as root, after the native build.
#
#   tests/x11/run.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target mirukiwa find_ufos mirukiwa_descriptions \
  mirukiwa-wayland mirukiwa_wayland_descriptions wayland_capture_check >/dev/null
status=0
tests/x11/daemon.sh "$build" || status=1
tests/x11/package.sh "$build" || status=1
exit $status
