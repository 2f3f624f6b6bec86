#!/usr/bin/env bash
# Sets everything up and runs every test: the portable core natively, then the same unit tests
# and the end-to-end tests of the real Mirukiwa.scr as 32-bit and 64-bit Windows programs under
# Wine, on a virtual display; the X11 hack under the real XScreenSaver daemon and its Debian
# package; the web page in headless Chromium; a short run of each fuzzer; every screen; the
# release and its setup program; last the documentation's links.
# Each part is one function below, run in the order of `parts`; a failing part does not stop
# the others, and the exit code says whether all passed. (A part runs as a condition, where
# set -e stops nothing: each of its steps that must not fail returns.)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
source scripts/wine-env.sh
source scripts/display.sh
mirukiwa_virtual_display
stop_all() {
  "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  mirukiwa_stop_display
}
trap stop_all EXIT
jobs=$(nproc)

# The portable core natively, and the Windows programs under Wine.
part_builds() {
  scripts/wine-prefix.sh || return 1
  # One wine server for the whole run, so each test program does not boot its own.
  "$MIRUKIWA_WINESERVER" -p >/dev/null 2>&1 || true
  # Start Wine's own services now, outside any test: a service started by the first test program
  # would inherit its output pipe and keep ctest waiting on it.
  scripts/wine-run.sh wineboot </dev/null >/dev/null 2>&1 || true
  local preset status=0
  for preset in native mingw-i686 mingw-x86_64; do
    cmake --preset "$preset" >/dev/null || return 1
    cmake --build --preset "$preset" -j "$jobs" || return 1
  done
  for preset in native mingw-i686 mingw-x86_64; do
    echo "== tests: $preset"
    ctest --preset "$preset" || status=1
  done
  return $status
}

# The Linux front ends beyond their ctest: the real XScreenSaver daemon runs the X11 hack, and
# its Debian package is installed, run and removed; the Wayland client runs on headless sway,
# with its outputs' scales and sizes (scale.sh), and waits for the idle time with --idle on
# KWin, GNOME Shell and weston (idle.sh), where its core cases run too (compositors.sh); both
# read the user's settings file (settings.sh of each), and with GNOME's own blank the saver
# comes a minute before it (gnome-defaults.sh), and the file's own idle time is read again for
# each wait (idle-minutes.sh); the settings window is driven through the accessibility bus
# (window.sh); and mirukiwa-wayland builds where no X11 headers are.
part_linux() {
  echo "== tests: linux"
  local status=0 waiting=(gnome-defaults idle-minutes) pids=() i
  # Each mostly two minutes of waiting for an idle time: beside the others, their output after.
  mkdir -p build/native
  for i in "${waiting[@]}"; do
    "tests/wayland/$i.sh" >"build/native/$i.log" 2>&1 &
    pids+=($!)
  done
  tests/x11/run.sh || status=1
  tests/x11/settings.sh || status=1
  tests/wayland/run.sh || status=1
  tests/wayland/settings.sh || status=1
  tests/wayland/scale.sh || status=1
  tests/wayland/idle.sh || status=1
  tests/wayland/compositors.sh || status=1
  tests/settings-window/window.sh || status=1
  tests/linux/without-x11.sh || status=1
  for i in "${!waiting[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "build/native/${waiting[$i]}.log"
  done
  return $status
}

# The web page in Debian's headless Chromium, served over HTTP from build/web (under a minute):
# its frames against the native core's, the rectangles it puts, the full-screen ending rules, a
# hidden page, bad settings, the panel and a new window size.
part_web() {
  echo "== tests: web"
  tests/web/run.sh
}

# The parsers of outside input under libFuzzer: each fuzzer replays its seeds and past findings,
# then all search side by side for MIRUKIWA_FUZZ_SECONDS (20 by default). A new finding is left
# in build/fuzz/findings.
part_fuzz() {
  echo "== tests: fuzz"
  local status=0 fuzzer i pids=()
  local fuzzers=(integer_rule_fuzz command_line_fuzz ini_text_fuzz)
  cmake --preset fuzz >/dev/null || return 1
  cmake --build --preset fuzz -j "$jobs" || return 1
  ctest --preset fuzz || status=1
  mkdir -p build/fuzz/findings
  for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "build/fuzz/corpus/$fuzzer"
    build/fuzz/tests/fuzz/$fuzzer -max_total_time="${MIRUKIWA_FUZZ_SECONDS:-20}" -max_len=20000 \
      -artifact_prefix="build/fuzz/findings/$fuzzer-" "build/fuzz/corpus/$fuzzer" \
      "tests/fuzz/seeds/$fuzzer" >"build/fuzz/$fuzzer.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!fuzzers[@]}"; do
    if wait "${pids[$i]}"; then
      echo "${fuzzers[$i]}: $(grep -o 'Done [0-9]* runs' "build/fuzz/${fuzzers[$i]}.log")"
    else
      echo "${fuzzers[$i]}: finding, see build/fuzz/${fuzzers[$i]}.log"
      tail -n 20 "build/fuzz/${fuzzers[$i]}.log"
      status=1
    fi
  done
  return $status
}

# Every screen: two monitors, a screen at 200 % and a monitor switched off, for both builds,
# each on displays and in Wine prefixes of its own (about a minute).
part_screens() {
  echo "== tests: screens"
  tests/screens/screens.sh
}

# The release: built twice to prove it reproducible; built unsigned and signed with a throw-away
# key, with its checksums, and refused with a bad key; and its signed setup program installed,
# run and uninstalled on 64-bit and 32-bit Windows under Wine, each in a throwaway prefix of its
# own, with the signatures of what it installs checked against the throw-away authority.
part_release() {
  echo "== tests: release"
  local status=0
  tests/install/reproducible.sh || status=1
  tests/install/signing.sh || status=1
  MIRUKIWA_TEST_SIGN_CA=build/sign-test/ca.pem tests/install/installer.sh build/sign-test/release/Mirukiwa-setup.exe ||
    status=1
  return $status
}

# The documentation: every relative link and picture resolves, with its anchor; the README's
# quick start is the two commands; the manual pages share one header title. (The lines the
# README gives for the X11 hosts run in the linux part, on the installed package.)
part_docs() {
  echo "== tests: docs"
  tests/docs/check.py
}

parts=(builds linux web fuzz screens release docs)
status=0
for part in "${parts[@]}"; do
  "part_$part" || status=1
done
exit $status
