#!/usr/bin/env bash
# End-to-end test of the setup program under Wine, on 64-bit and on 32-bit Windows:
#   silent install; the saver of the system's bitness in the system folder, the uninstall entry
#   and the current saver in the registry; the installed copy started with /s shows its
#   full-screen window; silent uninstall takes the saver, the uninstaller and the entry away,
#   switches the current saver off only while it is ours, and keeps the user's settings file.
# installer.sh [Mirukiwa-setup.exe]    (default: build/release/Mirukiwa-setup.exe)
# Each system is a fresh copy of a clean Wine prefix made once under build/install-test/, with
# its own wine server and its own virtual display, so nothing else is touched.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
setup=${1:-$root/build/release/Mirukiwa-setup.exe}
[ -f "$setup" ] || { echo "installer: no $setup (scripts/release.sh builds it)"; exit 1; }
setup=$(realpath "$setup")
release=$(dirname "$setup")
work=$root/build/install-test
source "$root/scripts/wine-env.sh"
source "$root/scripts/display.sh"
# Each prefix keeps the bitness it was made with; only the clean ones are made here.
unset WINEARCH
MIRUKIWA_VIRTUAL_DISPLAY=1 mirukiwa_virtual_display
stop_all() {
  for prefix in "$work/win64" "$work/win32"; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  done
  mirukiwa_stop_display
}
trap stop_all EXIT

failures=0
check() { # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok   $arch: $what"; else echo "FAIL $arch: $what"; failures=$((failures + 1)); fi
}
same() { [ "$1" = "$2" ] || { echo "     got '$1', expected '$2'"; return 1; }; }
absent() { [ ! -e "$1" ] || { echo "     still there: $1"; return 1; }; }

# Programs run with the system's own loader (the 64-bit one on 64-bit Windows, so that
# System32 and HKLM are the system's own, not the 32-bit views).
win() { "$native" "$@"; }
# Registry values as regedit exports them: key_values KEY prints the key's own values as
# name=value lines, strings unquoted and unescaped, nothing when the key is missing.
key_values() {
  local file=$work/export.reg
  rm -f "$file"
  win regedit /E "Z:${file//\//\\}" "$1" >/dev/null 2>&1
  [ -f "$file" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | awk '
    /^\[/ { section++; next }
    section == 1 && /^"/ {
      name = $0; sub(/^"/, "", name); sub(/"=.*/, "", name)
      value = $0; sub(/^"[^"]*"=/, "", value)
      if (value ~ /^".*"$/) { value = substr(value, 2, length(value) - 2); gsub(/\\"/, "\"", value); gsub(/\\\\/, "\\", value) }
      print name "=" value
    }'
}
value_of() { sed -n "s/^$2=//p" <<<"$1"; }
# One wine server per system that stays up between the steps; restarted when a failed step may
# have left programs behind.
start_server() { "$MIRUKIWA_WINESERVER" -p; }
restart_server() { "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true; start_server; }

# The saver's window: a visible window of the whole screen's size, of a process started as
# Mirukiwa.scr. Waits up to 20 s for it to appear; prints the window and the process.
saver_window() {
  local screen w pid
  screen=$(xdotool getdisplaygeometry | tr ' ' x)
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible '' 2>/dev/null); do
      pid=$(xdotool getwindowpid "$w" 2>/dev/null) || continue
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qi 'Mirukiwa.scr' || continue
      [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')" = "$screen" ] || continue
      echo "$w $pid"
      return 0
    done
    sleep 0.2
  done
  echo "     no full-screen saver window; visible windows:"
  for w in $(xdotool search --onlyvisible '' 2>/dev/null); do
    echo "     $(xdotool getwindowname "$w") $(xdotool getwindowgeometry "$w" | tr '\n' ' ')"
  done
  return 1
}
saver_runs() {
  "$native" 'C:\windows\system32\Mirukiwa.scr' /s &
  local launcher=$! found window pid status=0
  if ! found=$(saver_window); then
    echo "$found"
    restart_server
    wait "$launcher" 2>/dev/null || true
    return 1
  fi
  read -r window pid <<<"$found"
  sleep 1
  if ! xdotool getwindowname "$window" >/dev/null 2>&1 || ! kill -0 "$pid" 2>/dev/null; then
    echo "     the saver ended within a second"
    status=1
  fi
  kill "$pid" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  return $status
}

install_silently() { win "$setup" /S; }
# The uninstaller hands over to a copy of itself and returns at once; the copy's last step is
# removing the program's folder.
uninstall_silently() {
  win 'C:\Program Files\Mirukiwa\Uninstall.exe' /S || return 1
  for _ in $(seq 150); do
    [ -e "$program" ] || return 0
    sleep 0.2
  done
  echo "     the uninstaller did not finish; left: $(ls "$program" | tr '\n' ' ')"
  return 1
}
# current_saver_after_uninstall SET EXPECTED: install, set the current saver, uninstall, and
# compare the current saver with EXPECTED.
current_saver_after_uninstall() {
  install_silently && set_current_saver "$1" && uninstall_silently &&
    same "$(value_of "$(key_values "$desktop_key")" SCRNSAVE.EXE)" "$2"
}
set_current_saver() { win reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d "$1" /f >/dev/null; }

uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirukiwa'
desktop_key='HKEY_CURRENT_USER\Control Panel\Desktop'
saver_path='C:\windows\system32\Mirukiwa.scr'
mkdir -p "$work"
settings=$work/Mirukiwa.ini
printf '[UFO]\r\nCount=7\r\n[Disp]\r\nSpeed=100\r\n' >"$settings"

for arch in win64 win32; do
  # The clean system, made once by the project's recipe: among others, Wine places the windows
  # itself (there is no window manager to maximise the saver's window on the virtual display),
  # and a crash ends a program at once.
  clean=$work/clean-$arch
  WINEPREFIX=$clean WINEARCH=$arch "$root/scripts/wine-prefix.sh"
  export WINEPREFIX=$work/$arch
  rm -rf "$WINEPREFIX"
  cp -a "$clean" "$WINEPREFIX"
  system=$WINEPREFIX/drive_c/windows/system32
  program=$WINEPREFIX/drive_c/Program\ Files/Mirukiwa
  case $arch in
    win64) native=$MIRUKIWA_WINE64 bits=64bit ;;
    win32) native=$MIRUKIWA_WINE bits=32bit ;;
  esac
  start_server

  check "silent install succeeds" install_silently
  check "the $bits saver is in the system folder" cmp -s "$release/$bits/Mirukiwa.scr" "$system/Mirukiwa.scr"
  [ $arch = win32 ] || check "no copy in the 32-bit system folder" \
    absent "$WINEPREFIX/drive_c/windows/syswow64/Mirukiwa.scr"
  check "the uninstaller is in place" test -f "$program/Uninstall.exe"

  entry=$(key_values "$uninstall_key")
  check "DisplayName" same "$(value_of "$entry" DisplayName)" "ミルキワ"
  check "DisplayVersion" same "$(value_of "$entry" DisplayVersion)" "1.0.1.1"
  check "Publisher" test -n "$(value_of "$entry" Publisher)"
  check "DisplayIcon" same "$(value_of "$entry" DisplayIcon)" "$saver_path,0"
  check "UninstallString" same "$(value_of "$entry" UninstallString)" \
    '"C:\Program Files\Mirukiwa\Uninstall.exe"'
  [ $arch = win32 ] || check "the entry is not in the 32-bit view" same "$(key_values \
    'HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Mirukiwa')" ""
  desktop=$(key_values "$desktop_key")
  check "SCRNSAVE.EXE is the installed saver" same "$(value_of "$desktop" SCRNSAVE.EXE)" "$saver_path"
  check "the screen saver is switched on" same "$(value_of "$desktop" ScreenSaveActive)" 1

  cp "$settings" "$system/Mirukiwa.ini"
  check "the installed saver runs full screen with /s" saver_runs

  check "silent uninstall succeeds" uninstall_silently
  check "the saver is gone" absent "$system/Mirukiwa.scr"
  check "the uninstaller and its folder are gone" absent "$program"
  check "the uninstall entry is gone" same "$(key_values "$uninstall_key")" ""
  desktop=$(key_values "$desktop_key")
  check "SCRNSAVE.EXE is reset" same "$(value_of "$desktop" SCRNSAVE.EXE)" ""
  check "the user's settings file stays as written" cmp "$settings" "$system/Mirukiwa.ini"

  # The current saver as the user may have set it since: our saver spelt otherwise is still
  # ours and is reset; another saver stays.
  while IFS='|' read -r current after what; do
    check "$what" current_saver_after_uninstall "$current" "$after"
  done <<'CASES'
C:\WINDOWS\SYSTEM32\MIRUKIWA.SCR||uninstall resets our saver in other case
C:\windows\system32\Other.scr|C:\windows\system32\Other.scr|uninstall keeps a saver chosen since
CASES
done

if [ $failures -ne 0 ]; then
  echo "installer: $failures check(s) failed"
  exit 1
fi
echo "installer: all checks passed"
