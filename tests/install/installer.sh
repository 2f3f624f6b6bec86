#!/usr/bin/env bash
# End-to-end test of the setup program under Wine, on 64-bit and on 32-bit Windows:
#   silent install; the saver of the system's bitness in the system folder, and beside it the
#   settings file with the bytes the saver's own dialog writes for the defaults; the uninstall
#   entry and the current saver in the registry; the installed copy started with /s shows its
#   full-screen window; silent uninstall takes the saver, the uninstaller and the entry away,
#   switches the current saver off only while it is ours, and keeps the settings file; a new
#   install keeps a settings file that is there byte for byte.
# Wine keeps no access lists on files, so what the setup program asks of the system is read from
# a trace of each install instead: it must give the Users group (S-1-5-32-545) the right to
# modify the settings file in the system's own System32, and nothing else to that group.
# installer.sh [Mirukiwa-setup.exe]    (default: build/release/Mirukiwa-setup.exe)
# Each system is a fresh copy of a clean Wine prefix made once under build/install-test/, with
# its own wine server and its own virtual display, so nothing else is touched. The traces stay
# there (<system>-*.trace) for a look.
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
# same_kb DWORD BYTES: a registry dword (as regedit exports it) of BYTES in kilobytes.
same_kb() {
  local kb=$((16#${1#dword:})) want=$(($2 / 1024))
  [ "$kb" -ge "$want" ] && [ "$kb" -le $((want + 1)) ] || { echo "     got $kb KB for $2 bytes"; return 1; }
}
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
# install_traced NAME: a silent install that leaves two traces, in $work/$arch-NAME.relay the
# calls of the security functions that matter here, and in $work/$arch-NAME.server the requests
# to the wine server, which show the access lists that are set; their common name in `trace`.
# Requests are traced by the server, so the install gets a server of its own, started by its
# PID and ended with the prefix's other programs once it is done.
install_traced() {
  trace=$work/$arch-$1
  local server status=0
  "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  "$MIRUKIWA_WINESERVER" -w 2>/dev/null || true
  "$MIRUKIWA_WINESERVER" -f -d1 2>"$trace.server" &
  server=$!
  WINEDEBUG=+relay win "$setup" /S 2>"$trace.relay" || status=$?
  "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  start_server
  return $status
}
# asks_for_the_grant TRACE: the install of that trace asked, through the system's security
# functions, for the settings file in the real System32 (by the name in `asked`: on 64-bit
# Windows a 32-bit program's name for it; the server names the file it opened by its place in
# the prefix) to get an entry that allows the Users group, by its SID, to modify it, not
# inherited and alone of its kind; and it set no other access list that names that group.
# Prints what it found in the trace.
asks_for_the_grant() {
  local calls
  calls=$(grep -a -E '^[0-9a-f]+:(Call|Ret) +advapi32\.(SetNamedSecurityInfoW|ConvertStringSidToSidW)' "$1.relay" |
    sed 's/ ret=[0-9a-f]*$//')
  echo "$calls" | sed 's/^/     /'
  grep -q -F 'ConvertStringSidToSidW(' <<<"$calls" && grep -q -F 'L"S-1-5-32-545"' <<<"$calls" &&
    grep -q -F 'SetNamedSecurityInfoW(' <<<"$calls" &&
    grep -q -F "L\"${asked//\\/\\\\}\",00000001,00000004," <<<"$calls" &&
    grep -q -E 'Ret +advapi32\.SetNamedSecurityInfoW\(\) retval=00000000' <<<"$calls" || return 1
  # The access list the server is asked to set, on a handle it opened for the file.
  awk -v file="$WINEPREFIX/dosdevices/c:/windows/system32/Mirukiwa.ini" '
    /: create_file\( / {
      name = $0; sub(/.*filename="/, "", name); sub(/".*/, "", name)
      split($1, t, ":"); opened[t[1]] = name
    }
    /: create_file\(\) = 0 \{ handle=/ {
      split($1, t, ":"); h = $0; sub(/.*handle=/, "", h); sub(/ .*/, "", h)
      handle[h] = opened[t[1]]
    }
    /: set_security_object\( / && /S-1-5-32-545/ {
      h = $0; sub(/.*handle=/, "", h); sub(/,.*/, "", h)
      n = gsub(/sid=S-1-5-32-545[},]/, "&")
      ace = index($0, "{type=ACCESS_ALLOWED,flags=0,mask=1301bf,sid=S-1-5-32-545}") > 0
      printf "     set_security_object on %s: %d entr%s for S-1-5-32-545%s\n", handle[h], n,
        n == 1 ? "y" : "ies", ace ? ", allowed, mask 1301bf (modify), flags 0" : ""
      if (handle[h] == file && n == 1 && ace) good++; else bad++
    }
    END { exit !(good == 1 && bad == 0) }' "$1.server"
}
# dialog_writes_the_same: a copy of the installed saver, in a folder with no settings file,
# started with /c and given Enter on the set button (where the focus starts), writes the file
# the setup program made.
dialog_writes_the_same() {
  local folder=$WINEPREFIX/drive_c/dialog window="" launcher _
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$system/Mirukiwa.scr" "$folder/"
  win 'C:\dialog\Mirukiwa.scr' /c &
  launcher=$!
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name 'UFOの数と表示速度の設定' 2>/dev/null | head -n 1) &&
      [ -n "$window" ] && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    echo "     the settings dialog did not show"
    restart_server
    return 1
  fi
  sleep 0.5
  xdotool windowfocus --sync "$window" key Return
  for _ in $(seq 50); do
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.2
  done
  wait "$launcher" 2>/dev/null || true
  [ -f "$folder/Mirukiwa.ini" ] || { echo "     the dialog wrote no settings file"; return 1; }
  cmp "$folder/Mirukiwa.ini" "$system/Mirukiwa.ini"
}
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
# A user's settings file, as no program writes it: a comment, bare line feeds, no last one.
settings=$work/Mirukiwa.ini
printf '; mine\n[UFO]\nCount=7\n[Disp]\nSpeed=100' >"$settings"
defaults=$work/defaults.ini
printf '[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=200\r\n' >"$defaults"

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
  wow64=$WINEPREFIX/drive_c/windows/syswow64
  program=$WINEPREFIX/drive_c/Program\ Files/Mirukiwa
  case $arch in
    win64) native=$MIRUKIWA_WINE64 bits=64bit asked='C:\windows\Sysnative\Mirukiwa.ini' ;;
    win32) native=$MIRUKIWA_WINE bits=32bit asked='C:\windows\system32\Mirukiwa.ini' ;;
  esac
  start_server
  # The relay trace of only the security functions that matter here.
  win reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /f /d \
    'advapi32.GetNamedSecurityInfoW;advapi32.ConvertStringSidToSidW;advapi32.SetEntriesInAclW;advapi32.SetNamedSecurityInfoW' \
    >/dev/null 2>&1

  check "no settings file before the install" absent "$system/Mirukiwa.ini"
  check "silent install succeeds" install_traced install
  check "the $bits saver is in the system folder" cmp -s "$release/$bits/Mirukiwa.scr" "$system/Mirukiwa.scr"
  check "the settings file beside it holds the defaults" cmp "$defaults" "$system/Mirukiwa.ini"
  if [ $arch = win64 ]; then
    check "no saver in the 32-bit system folder" absent "$wow64/Mirukiwa.scr"
    check "no settings file in the 32-bit system folder" absent "$wow64/Mirukiwa.ini"
  fi
  check "Users may modify the settings file, and only it" asks_for_the_grant "$trace"
  check "the saver's own dialog writes the same defaults" dialog_writes_the_same
  check "the uninstaller is in place" test -f "$program/Uninstall.exe"

  entry=$(key_values "$uninstall_key")
  check "DisplayName" same "$(value_of "$entry" DisplayName)" "ミルキワ"
  check "DisplayVersion" same "$(value_of "$entry" DisplayVersion)" "1.0.1.1"
  check "Publisher" test -n "$(value_of "$entry" Publisher)"
  check "EstimatedSize is the saver's, in KB" same_kb "$(value_of "$entry" EstimatedSize)" \
    "$(stat -c %s "$system/Mirukiwa.scr")"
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

  check "a new install over the user's settings file succeeds" install_traced reinstall
  check "it keeps the user's settings file byte for byte" cmp "$settings" "$system/Mirukiwa.ini"
  check "Users may modify the kept settings file, and only it" asks_for_the_grant "$trace"
  check "silent uninstall succeeds" uninstall_silently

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
