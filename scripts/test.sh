#!/usr/bin/env bash
# Sets everything up and runs every test: the portable core natively, then the same unit tests
# and the end-to-end tests of the real Mirukiwa.scr as 32-bit and 64-bit Windows programs under
# Wine, on a virtual display.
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
/usr/bin/wineserver -p 2>/dev/null || true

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
exit $status
