#!/usr/bin/env bash
# Makes a Wine prefix for the project (WINEPREFIX, by default build/wineprefix; a 32-bit system
# with WINEARCH=win32): Japanese fonts for the dialog and message texts, captions drawn by Wine
# itself (there is no window manager on the virtual display), and no crash dialog (a crashed
# test program must end, not wait for a click). Does nothing when the prefix is ready.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
mirukiwa_prefix_ready && exit 0

# The system's own tools run with its own loader: on a 64-bit system the 64-bit ones.
wine=$MIRUKIWA_WINE64
[ "${WINEARCH:-win64}" = win32 ] && wine=$MIRUKIWA_WINE
"$wine" wineboot --init >/dev/null 2>&1 || true
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  printf '\xff\xfe'
  iconv -f UTF-8 -t UTF-16LE <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS PGothic"="IPAPGothic"
"MS Gothic"="IPAGothic"
"MS UI Gothic"="IPAPGothic"
"MS Shell Dlg"="IPAPGothic"
"MS Shell Dlg 2"="IPAPGothic"
"Tahoma"="IPAPGothic"
"Segoe UI"="IPAPGothic"
"Meiryo UI"="IPAPGothic"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
} >"$reg"
"$wine" regedit /S "$("$wine" winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
# The caption buttons' glyphs come from Marlett, which Wine ships but does not put into the
# prefix; without it a close box shows a letter.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
"$wine" wineboot --shutdown >/dev/null 2>&1 || true
"$MIRUKIWA_WINESERVER" -w 2>/dev/null || true
mirukiwa_prefix_recipe >"$(mirukiwa_prefix_marker)"
