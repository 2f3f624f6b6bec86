#!/usr/bin/env bash
# Runs one Windows program, 32-bit or 64-bit, under the project's own Wine prefix:
# wine-run.sh program args...
# The prefix is made on first use (scripts/wine-prefix.sh); WINEPREFIX overrides its place.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono, no Gecko, no game-controller bus: nothing the saver uses, and they cost start-up time.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=d;mshtml=d;winebus.sys=d}
[ -f "$WINEPREFIX/system.reg" ] || "$here/wine-prefix.sh" >&2
# The 32-bit loader hands a 64-bit program on to the 64-bit one.
exec /usr/lib/wine/wine "$@"
