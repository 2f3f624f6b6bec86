#!/usr/bin/env bash
# Makes the project's Wine prefix: Japanese fonts for the dialog and message texts, captions
# drawn by Wine itself (there is no window manager on the virtual display), and no crash dialog
# (a crashed test program must end, not wait for a click).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winebus.sys=d"
lock="$WINEPREFIX.lock"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$lock"
flock 9
[ -f "$WINEPREFIX/.mirukiwa-ready" ] && exit 0

/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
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
/usr/lib/wine/wine64 regedit /S "$(/usr/lib/wine/wine64 winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
# The caption buttons' glyphs come from Marlett, which Wine ships but does not put into the
# prefix; without it a close box shows a letter.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
/usr/lib/wine/wine64 wineboot --shutdown >/dev/null 2>&1 || true
/usr/bin/wineserver -w 2>/dev/null || true
touch "$WINEPREFIX/.mirukiwa-ready"
