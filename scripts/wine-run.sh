#!/usr/bin/env bash
# Runs one Windows program, 32-bit or 64-bit, under the project's Wine prefix; the emulator of
# the cross builds, through which ctest runs every Windows test program:
#   wine-run.sh program args...
# The prefix is made on first use (scripts/wine-prefix.sh); scripts/wine-env.sh says what the
# environment may override.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
mirukiwa_prefix_ready || "$mirukiwa_root/scripts/wine-prefix.sh" >&2
exec "$(mirukiwa_loader "$1")" "$@"
