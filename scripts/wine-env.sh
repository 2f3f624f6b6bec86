# shellcheck shell=bash
# Sourced by every script that runs Wine: the one place that says where Wine lives on this
# system, which prefix the project uses and what every Wine process gets in its environment.
# Each value that is set already is kept, so a caller can point a script at another prefix,
# another Wine or other debug channels.
#   MIRUKIWA_WINE        the loader; it runs 32-bit programs and hands 64-bit ones on
#   MIRUKIWA_WINE64      the 64-bit loader, for 64-bit programs and 64-bit system tools
#   MIRUKIWA_WINESERVER  the wine server of that Wine
#   WINEPREFIX           the project's prefix, build/wineprefix of this checkout
#   WINEDEBUG            no debug output
#   WINEDLLOVERRIDES     no Mono, no Gecko, no game-controller bus: nothing the saver uses, and
#                        they cost start-up time (the bus's polling would also be counted
#                        against the saver when it is measured)
mirukiwa_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MIRUKIWA_WINE=${MIRUKIWA_WINE:-/usr/lib/wine/wine}
MIRUKIWA_WINE64=${MIRUKIWA_WINE64:-/usr/lib/wine/wine64}
MIRUKIWA_WINESERVER=${MIRUKIWA_WINESERVER:-/usr/bin/wineserver}
export WINEPREFIX=${WINEPREFIX:-$mirukiwa_root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=d;mshtml=d;winebus.sys=d}

# A prefix is ready once scripts/wine-prefix.sh has made it; the marker holds the checksum of
# that script, so a prefix made by an older recipe is made again.
mirukiwa_prefix_marker() { echo "$WINEPREFIX/.mirukiwa-ready"; }
mirukiwa_prefix_recipe() { sha256sum <"$mirukiwa_root/scripts/wine-prefix.sh" | cut -d' ' -f1; }
mirukiwa_prefix_ready() {
  [ "$(cat "$(mirukiwa_prefix_marker)" 2>/dev/null)" = "$(mirukiwa_prefix_recipe)" ]
}

# mirukiwa_loader PROGRAM: the loader for a Windows program, by the machine in its PE header:
# the 64-bit one for x86-64 programs, so that no 32-bit loader stands in between.
mirukiwa_loader() {
  local pe machine
  pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  machine=$([ -n "$pe" ] && od -An -tx2 -j$((pe + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  if [ "$machine" = 8664 ]; then echo "$MIRUKIWA_WINE64"; else echo "$MIRUKIWA_WINE"; fi
}

# mirukiwa_copy_prefix FROM TO: a throwaway copy of a ready prefix that costs a few megabytes,
# not a gigabyte. The system's program and data files (PE images, code pages, fonts), which Wine
# only maps and never writes once the prefix is made, are hard links to FROM's; every other file
# (the registry, win.ini, manifests) is a copy of its own, so that nothing a test changes in TO
# reaches FROM. TO must not exist.
mirukiwa_copy_prefix() {
  local from=$1 to=$2 file
  cp -a --link "$from" "$to"
  (cd "$to" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' \
    -o -iname '*.sys' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.ax' \
    -o -iname '*.tlb' -o -iname '*.ds' -o -iname '*.dll16' -o -iname '*.exe16' \
    -o -iname '*.mod' -o -iname '*.vxd' -o -iname '*.nls' -o -iname '*.ttf' -o -iname '*.fon' \) \
    -print0) | while IFS= read -r -d '' file; do
    cp -a --remove-destination "$from/$file" "$to/$file"
  done
}
