#!/usr/bin/env bash
# Sets everything up and runs every test: the portable core natively, then the same unit tests
# and the end-to-end tests of the real Mirukiwa.scr as 32-bit and 64-bit Windows programs under
# Wine, on a virtual display; last a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
source scripts/display.sh
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wineprefix}
stop_all() {
  /usr/bin/wineserver -k 2>/dev/null || true
  mirukiwa_stop_display
}
trap stop_all EXIT
scripts/wine-prefix.sh
# One wine server for the whole run, so each test program does not boot its own.
/usr/bin/wineserver -p >/dev/null 2>&1 || true
# Start Wine's own services now, outside any test: a service started by the first test program
# would inherit its output pipe and keep ctest waiting on it.
scripts/wine-run.sh wineboot </dev/null >/dev/null 2>&1 || true

jobs=$(nproc)
for preset in native mingw-i686 mingw-x86_64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
status=0
for preset in native mingw-i686 mingw-x86_64; do
  echo "== tests: $preset"
  ctest --preset "$preset" || status=1
done

# The X11 hack beyond its ctest: the real XScreenSaver daemon runs it, and its Debian package is
# installed, run and removed.
echo "== tests: linux"
tests/x11/run.sh || status=1

# The parsers of outside input under libFuzzer: each fuzzer replays its seeds and past findings,
# then all search side by side for MIRUKIWA_FUZZ_SECONDS (20 by default). A new finding is left
# in build/fuzz/findings.
echo "== tests: fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz || status=1
mkdir -p build/fuzz/findings
fuzzers=(integer_rule_fuzz command_line_fuzz ini_text_fuzz)
pids=()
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

# Every screen: two monitors, a screen at 200 % and a monitor switched off, for both builds,
# each on displays and in Wine prefixes of its own (about a minute).
echo "== tests: screens"
tests/screens/screens.sh || status=1

# The release: built twice to prove it reproducible, and its setup program installed, run and
# uninstalled on 64-bit and 32-bit Windows under Wine, each in a throwaway prefix of its own.
echo "== tests: release"
scripts/release.sh || status=1
tests/install/reproducible.sh || status=1
tests/install/installer.sh || status=1
exit $status
