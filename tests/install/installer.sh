#!/usr/bin/env bash
# End-to-end test of the setup program under Wine, on 64-bit and on 32-bit Windows:
#   silent install; the saver of the system's bitness in the system folder, and beside it the
#   settings file with the bytes the saver's own dialog writes for the defaults; the uninstall entry
#   and the current saver in the registry; the installed saver's dialog reads and writes the file
#   that was made; the installed copy started with /s reads the settings file beside it, shows its
#   full-screen window and a key ends it; silent uninstall takes the saver, the uninstaller and the
#   entry away, switches the current saver off only while it is ours, and keeps the settings file; a
#   new install keeps a settings file that is there byte for byte; a new install while the saver in
#   place is held as a running program holds it puts the new one in its place and leaves the old one
#   to the next restart; so does an uninstall with the saver held, and a new install after it leaves
#   nothing but the old one to the restart; a folder where the settings file belongs, or a file
#   that has a second name through a hard link, gets nothing and fails the silent install.
# With /LOCKSETTINGS, for a managed PC, the settings file is one that users may only read: fresh
# and over a kept file, and moving from the one list to the other as the setup program runs again
# with the option, without it and with it again; the installed saver still reads that file, and
# its dialog shows its error box when the write is refused.
# Wine keeps no access lists on files, so what the setup program asks of the system is read from
# a trace of each install instead: through a handle to the settings file itself, in the system's
# own System32, it must set a protected access list (no inheritance) of exactly three entries,
# SYSTEM (S-1-5-18) and the Administrators (S-1-5-32-544) full control and the Users group
# (S-1-5-32-545) read and write (0x12019F), or with /LOCKSETTINGS read alone (0x120089), never
# reading the list that was there, also over a kept file that everyone may write and delete; it
# must give that group nothing else; and it must take the native machine from IsWow64Process2.
# Wine runs on no ARM64 machine: a build of the setup program told that it runs on one
# (TEST_NATIVE_MACHINE) shows that the 32-bit saver then goes into the system's own System32,
# and its settings file into SysWOW64, where the installed saver, a 32-bit process started from
# System32, reads and writes it.
# With MIRUKIWA_TEST_SIGN_CA (a certificate authority's PEM file; tests/install/signing.sh makes
# one), the installed saver and uninstaller must carry a signature that osslsigncode verifies
# against that authority.
# installer.sh [Mirukiwa-setup.exe]    (default: build/release/Mirukiwa-setup.exe)
# Each system is a fresh copy of a clean Wine prefix made once under build/install-test/, with
# its own wine server and its own virtual display, so nothing else is touched. The traces stay
# there (<system>-<step>.relay and .server) for a look.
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
# saver_runs: the installed saver, started with /s, shows its full-screen window, is still there
# a second later, and a key ends it with exit code 0.
# Its calls of the profile functions go to $work/$arch-saver.relay (reads_the_settings).
saver_runs() {
  WINEDEBUG=+relay "$native" 'C:\windows\system32\Mirukiwa.scr' /s 2>"$work/$arch-saver.relay" &
  local launcher=$! found window pid _ code=0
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
    wait "$launcher" 2>/dev/null || true
    return 1
  fi
  if ! mirukiwa_key_ends "$pid"; then
    echo "     the saver still runs 5 s after a key"
    kill "$pid" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    return 1
  fi
  wait "$launcher" || code=$?
  [ $code -eq 0 ] || { echo "     a key ended it with exit code $code"; return 1; }
}

install_silently() { win "$setup" /S; }
# install_traced NAME [OPTION...]: a silent install with those options that leaves two traces,
# in $work/$arch-NAME.relay the calls of the security functions that matter here, and in
# $work/$arch-NAME.server the requests to the wine server, which show the access lists that are
# set; their common name in `trace`.
# Requests are traced by the server, so the install gets a server of its own, started by its
# PID and ended with the prefix's other programs once it is done.
install_traced() {
  trace=$work/$arch-$1
  shift
  local server status=0 id _
  "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  "$MIRUKIWA_WINESERVER" -w 2>/dev/null || true
  "$MIRUKIWA_WINESERVER" -f -d1 2>"$trace.server" &
  server=$!
  # The install starts once that server listens: a program started before would start a server
  # of its own, and its requests would not be traced. The server's socket lies in a folder named
  # after the prefix's device and inode, under the temporary folder.
  id=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for _ in $(seq 200); do
    compgen -G "${TMPDIR:-/tmp}/.wine-*/$id/socket" >/dev/null ||
      compgen -G "${TMPDIR:-/tmp}/wine-*/$id/socket" >/dev/null && break
    sleep 0.05
  done
  WINEDEBUG=+relay win "$setup" /S "$@" 2>"$trace.relay" || status=$?
  "$MIRUKIWA_WINESERVER" -k 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  start_server
  return $status
}
# relay_calls TRACE PATTERN: the calls and returns of the traced functions that match PATTERN
# (an extended regular expression on the DLL's and the function's name).
relay_calls() {
  grep -a -E "^[0-9a-f]+:(Call|Ret) +($2)\(" "$1.relay" | sed 's/ ret=[0-9a-f]*$//'
}
# grant_calls TRACE: from the relay trace, the opening of the settings file, and what was called on
# the handle that was opened for its access list, with the results; and the making of an access
# list, from entries or from its text.
grant_calls() {
  awk '
    { tid = substr($0, 1, index($0, ":") - 1); sub(/ ret=[0-9a-f]*$/, "") }
    function follow() { name = $0; sub(/^[^ ]* +/, "", name); sub(/\(.*/, "", name); following[tid] = name "()" }
    /:Call +KERNEL32\.CreateFileW\(/ && /Mirukiwa\.ini/ {
      print; follow(); opening[tid] = index($0, ",00060000,") > 0; next
    }
    /:Call +(KERNEL32\.(GetFileType|GetFileInformationByHandle)|advapi32\.(GetSecurityInfo|SetSecurityInfo))\(/ {
      first = $0; sub(/^[^(]*\(/, "", first); sub(/[,)].*/, "", first)
      if (handle != "" && first == handle) { print; follow() }
      next
    }
    /:Call +advapi32\.(ConvertStringSidToSidW|SetEntriesInAclW|ConvertStringSecurityDescriptorToSecurityDescriptorW)\(/ {
      print; follow(); next
    }
    /:Ret / && following[tid] != "" && index($0, following[tid]) {
      print; following[tid] = ""
      if (opening[tid]) { handle = $0; sub(/.*retval=/, "", handle); opening[tid] = 0 }
    }' "$1.relay"
}
# sets_the_access_list TRACE USERS: the install of that trace opened the settings file in the real
# System32 (by the name in `asked`: on 64-bit Windows a 32-bit program's name for it; the server
# names the file it opened by its place in the prefix) as itself, for its access list alone
# (READ_CONTROL | WRITE_DAC, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT |
# FILE_FLAG_BACKUP_SEMANTICS), looked at what it is, and through that handle set a protected
# access list (DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION) whose entries are
# exactly three: SYSTEM and the Administrators full control, the Users group the rights USERS
# (in hexadecimal: 12019f, read and write; 120089, read alone), all allowed and inheriting
# nothing. It never read the list that was there (no GetSecurityInfo on that handle, no list
# merged from entries), and it set no other access list that names the Users group. Prints what
# it found.
# Entries marked inherited are left aside: Wine's SetSecurityInfo appends the folder's inheritable
# entries of its own accord, protected or not, where Windows appends none to a protected list;
# what the setup program hands over is the explicit ones.
sets_the_access_list() {
  local calls status=0
  calls=$(grant_calls "$1")
  echo "$calls" | sed 's/^/     /'
  grep -q -F "L\"${asked//\\/\\\\}\",00060000,00000007,00000000,00000003,02200000," <<<"$calls" &&
    grep -q -F 'KERNEL32.GetFileInformationByHandle(' <<<"$calls" ||
    { echo "     the file was not opened as itself and looked at"; status=1; }
  grep -q -E 'Call +advapi32\.SetSecurityInfo\([0-9a-f]+,00000001,80000004,' <<<"$calls" &&
    grep -q -E 'Ret +advapi32\.SetSecurityInfo\(\) retval=00000000' <<<"$calls" ||
    { echo "     no protected access list was set through that handle"; status=1; }
  ! grep -q -E 'advapi32\.(GetSecurityInfo|SetEntriesInAclW)\(' <<<"$calls" ||
    { echo "     the list that was there is read into the new one"; status=1; }
  # The access lists the server is asked to set, on handles it opened for files.
  awk -v file="$WINEPREFIX/dosdevices/c:/windows/$granted/Mirukiwa.ini" -v users_mask="$2" '
    function inherited(flags) { return index("13579bdf", substr(flags, length(flags) - 1, 1)) > 0 && length(flags) > 1 }
    /: create_file\( / {
      name = $0; sub(/.*filename="/, "", name); sub(/".*/, "", name)
      split($1, t, ":"); opened[t[1]] = name
    }
    /: create_file\(\) = 0 \{ handle=/ {
      split($1, t, ":"); h = $0; sub(/.*handle=/, "", h); sub(/ .*/, "", h)
      handle[h] = opened[t[1]]
    }
    /: get_security_object\( / { split($1, t, ":"); h = $0; sub(/.*handle=/, "", h); sub(/,.*/, "", h); asked[t[1]] = h }
    /: get_security_object\(\) = 0 / {
      split($1, t, ":"); h = asked[t[1]]
      if (handle[h] == file) { was = $0; sub(/.*dacl=\{\{/, "", was); sub(/\}\}\}.*/, "", was); gsub(/\},\{/, "}\n         {", was) }
    }
    /: set_security_object\( / {
      h = $0; sub(/.*handle=/, "", h); sub(/,.*/, "", h)
      info = $0; sub(/.*security_info=/, "", info); sub(/,.*/, "", info)
      list = $0; sub(/.*dacl=\{\{/, "", list); sub(/\}\}\}.*/, "", list)
      n = split(list, entries, /\},\{/)
      explicit = ""; count = 0; users = 0; added = 0
      for (i = 1; i <= n; i++) {
        flags = entries[i]; sub(/.*flags=/, "", flags); sub(/,.*/, "", flags)
        if (entries[i] ~ /sid=S-1-5-32-545$/) users++
        if (inherited(flags)) { added++; continue }
        explicit = explicit "\n       " entries[i]; count++
        want["{" entries[i] "}"]++
      }
      if (handle[h] != file) {
        printf "     set_security_object on %s, info %s: %d entr%s for S-1-5-32-545\n", handle[h], info, users, users == 1 ? "y" : "ies"
        if (users) bad++
        next
      }
      if (was != "") printf "     the list the server held for the file before:\n         {%s}\n", was
      printf "     set_security_object on the settings file, info %s, %d entr%s of its own:%s\n", info, count, count == 1 ? "y" : "ies", explicit
      if (added) printf "       (and %d inherited, added by Wine)\n", added
      if (info == "80000004" && count == 3 &&
          want["{type=ACCESS_ALLOWED,flags=0,mask=1f01ff,sid=S-1-5-18}"] == 1 &&
          want["{type=ACCESS_ALLOWED,flags=0,mask=1f01ff,sid=S-1-5-32-544}"] == 1 &&
          want["{type=ACCESS_ALLOWED,flags=0,mask=" users_mask ",sid=S-1-5-32-545}"] == 1) good++
      else bad++
      delete want
    }
    END { exit !(good == 1 && bad == 0) }' "$1.server" || status=1
  return $status
}
# grants_nothing TRACE: the install of that trace set no access list at all.
grants_nothing() {
  relay_calls "$1" 'advapi32\.SetSecurityInfo' | sed 's/^/     /'
  ! grep -q ': set_security_object( ' "$1.server"
}
# asks_for_the_machine TRACE: the install looked IsWow64Process2 up by name and called it.
asks_for_the_machine() {
  local calls
  calls=$(relay_calls "$1" 'KERNEL32\.(GetProcAddress|IsWow64Process2)' | grep -F -e IsWow64Process2 -e 'Ret  KERNEL32.IsWow64Process2')
  echo "$calls" | sed 's/^/     /'
  grep -q -F 'GetProcAddress(' <<<"$calls" && grep -q -F '"IsWow64Process2")' <<<"$calls" &&
    grep -q -E 'Ret +KERNEL32\.IsWow64Process2\(\) retval=00000001' <<<"$calls"
}
# refused_as_not_a_file TRACE [OPTION...]: a silent install with those options ends with
# ERROR_CANT_ACCESS_FILE (1920), the plain-file check's answer for what is no file of its own.
# Wine hands the shell the exit code's low byte.
refused_as_not_a_file() {
  local code=0
  install_traced "$@" || code=$?
  echo "     exit code $code"
  [ $code -eq $((1920 % 256)) ]
}
# fails_silently TRACE [OPTION...]: a silent install with those options ends with a non-zero exit
# code.
fails_silently() {
  local code=0
  install_traced "$@" || code=$?
  [ $code -ne 0 ] || { echo "     exit code 0"; return 1; }
  echo "     exit code $code"
}
# signed FILE: osslsigncode verifies FILE's signature against MIRUKIWA_TEST_SIGN_CA.
signed() {
  osslsigncode verify -CAfile "$MIRUKIWA_TEST_SIGN_CA" -in "$1" >"$work/verify.log" 2>&1 ||
    { sed 's/^/     /' "$work/verify.log" | tail -n 5; return 1; }
}
# hold PATH: HoldFile.exe, a 32-bit program, holds the file of that name (the name that the
# setup program has for it: `asked`) as the image of a running program is held, until
# release_hold; its PID in `holder`.
hold() {
  local _
  "$MIRUKIWA_WINE" 'C:\HoldFile.exe' "$1" 120 >"$work/hold.out" 2>&1 &
  holder=$!
  for _ in $(seq 100); do
    grep -q held "$work/hold.out" && return 0
    sleep 0.1
  done
  cat "$work/hold.out"
  release_hold
  return 1
}
release_hold() {
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
}
# held_saver_replaced: a different saver in place, held open as the image of a running program
# is (tests/install/HoldFile.cpp); a silent install then succeeds, the release's saver is in
# place, the old one lies renamed beside it and is to be removed at the next restart.
held_saver_replaced() {
  local code=0 pending
  cp "$release/$other/Mirukiwa.scr" "$system/Mirukiwa.scr"
  hold "${asked%.ini}.scr" || return 1
  install_silently || code=$?
  release_hold
  [ $code -eq 0 ] || { echo "     exit code $code"; return 1; }
  cmp "$release/$bits/Mirukiwa.scr" "$system/Mirukiwa.scr" || return 1
  cmp "$release/$other/Mirukiwa.scr" "$system/Mirukiwa.scr.old1" || return 1
  pending=$(win reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | grep PendingFileRenameOperations)
  echo "     $pending"
  # Removal is a rename to nothing: the name, then an empty one.
  grep -q -F 'REG_MULTI_SZ    \??\C:\windows\system32\Mirukiwa.scr.old1\0' <<<"$pending"
}
# held_saver_uninstalled_then_reinstalled: the installed saver held as a running program holds
# it; a silent uninstall moves it aside to a .oldN name, so that Mirukiwa.scr is free at once; a
# new install then puts the release's saver there; and what is left to the next restart
# (PendingFileRenameOperations) names only .oldN files, never the new saver.
held_saver_uninstalled_then_reinstalled() {
  local code=0 pending names name asides
  asides=$(ls "$system" | grep -c -x -E 'Mirukiwa\.scr\.old[0-9]+' || true)
  hold "${asked%.ini}.scr" || return 1
  uninstall_silently || code=$?
  release_hold
  [ $code -eq 0 ] || { echo "     the uninstall failed"; return 1; }
  absent "$system/Mirukiwa.scr" || return 1
  [ "$(ls "$system" | grep -c -x -E 'Mirukiwa\.scr\.old[0-9]+')" -gt "$asides" ] ||
    { echo "     the held saver was not moved aside to a new .oldN"; return 1; }
  install_silently || { echo "     the new install failed"; return 1; }
  cmp "$release/$bits/Mirukiwa.scr" "$system/Mirukiwa.scr" || return 1
  pending=$(win reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_MULTI_SZ *//p')
  echo "     $pending"
  [ -n "$pending" ] || { echo "     nothing is left to the next restart"; return 1; }
  # Pairs of a name and an empty one (a removal). The uninstaller leaves its own copy in the
  # temporary folder too; every name in the system folder must be a saver moved aside.
  names=$(sed 's/\\0/\n/g' <<<"$pending" | grep -i -F '\??\C:\windows\system32\') ||
    { echo "     nothing in the system folder is left to the next restart"; return 1; }
  while IFS= read -r name; do
    grep -q -x -E '\\\?\?\\C:\\windows\\system32\\Mirukiwa\.scr\.old[0-9]+' <<<"$name" ||
      { echo "     left to the restart: $name"; return 1; }
  done <<<"$names"
}
# dialog_writes_the_same: a copy of the installed saver, in a folder with no settings file,
# started with /c and given Enter on the set button (where the focus starts), writes the file
# the setup program made.
dialog_writes_the_same() {
  local folder=$WINEPREFIX/drive_c/dialog
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$system/Mirukiwa.scr" "$folder/"
  dialog_set win 'C:\dialog\Mirukiwa.scr' || return 1
  [ -f "$folder/Mirukiwa.ini" ] || { echo "     the dialog wrote no settings file"; return 1; }
  cmp "$folder/Mirukiwa.ini" "$system/Mirukiwa.ini"
}
# dialog_set COMMAND...: COMMAND with /c shows the saver's settings dialog; Enter on the set
# button (where the focus starts) saves and ends it.
dialog_set() {
  local window launcher
  "$@" /c &
  launcher=$!
  window=$(settings_dialog) || return 1
  xdotool windowfocus --sync "$window" key Return
  ended "$launcher" || true
}
# shown_window NAME: the first visible window whose name matches NAME (a regular expression),
# within 20 s.
shown_window() {
  local window _
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) &&
      [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.2
  done
  return 1
}
# settings_dialog: the saver's settings dialog, once it has shown and settled.
settings_dialog() {
  local window
  if ! window=$(shown_window 'UFOの数と表示速度の設定'); then
    echo "     the settings dialog did not show" >&2
    restart_server
    return 1
  fi
  sleep 0.5
  echo "$window"
}
# ended PID: the program of that PID ends within 10 s; its exit code is ended's.
ended() {
  local _
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.2
  done
  wait "$1" 2>/dev/null
}
# installed_dialog_uses_the_file FOLDER ELSEWHERE LOADER: the installed saver, started by LOADER
# from the system's own System32 as the Screen Saver Settings start it, has its settings dialog
# read and write the file that the setup program made in FOLDER (and gave its access list:
# sets_the_access_list), and make none in ELSEWHERE. On ARM64 the 32-bit saver is a process whose
# accesses to System32 go to SysWOW64. The file is given a count of its own and no speed: the
# dialog must read the one and write the other.
installed_dialog_uses_the_file() {
  local made=$1 elsewhere=$2 loader=$3
  [ -f "$made/Mirukiwa.ini" ] || { echo "     the setup program made no $made/Mirukiwa.ini"; return 1; }
  rm -f "$elsewhere/Mirukiwa.ini"
  printf '[UFO]\r\nCount=7\r\n' >"$made/Mirukiwa.ini"
  dialog_set "$loader" 'C:\windows\system32\Mirukiwa.scr' || return 1
  absent "$elsewhere/Mirukiwa.ini" || return 1
  cmp "$made/Mirukiwa.ini" <(printf '[UFO]\r\nCount=7\r\n[Disp]\r\nSpeed=200\r\n') ||
    { od -c "$made/Mirukiwa.ini" | sed 's/^/     /'; return 1; }
}
# dialog_refuses_the_write NAME FILE LOADER: the installed saver, started by LOADER from the
# system's own System32, has its settings dialog read the settings file FILE (in its relay trace,
# $work/$arch-NAME.relay: reads_the_settings) and, when the system refuses the write, show its
# error box with the file's path and the dialog still open; the file keeps its bytes, and cancel
# then ends the dialog with exit code 0. Run as root, Wine lets every access list write; what has
# it refuse the write here is another program that holds the file and shares no writing
# (HoldFile.exe, by the name in `asked`), as on Windows the locked list refuses a user. The
# screen with the box goes to $work/$arch-NAME.png.
dialog_refuses_the_write() {
  local name=$work/$arch-$1 file=$2 loader=$3 launcher window box status=0 code=0 text
  cp "$file" "$work/before.ini"
  hold "$asked" || return 1
  WINEDEBUG=+relay "$loader" 'C:\windows\system32\Mirukiwa.scr' /c 2>"$name.relay" &
  launcher=$!
  window=$(settings_dialog) || { release_hold; return 1; }
  xdotool windowfocus --sync "$window" key Return
  if box=$(shown_window '^ミルキワ$'); then
    sleep 0.5
    import -window root "$name.png"
    xdotool search --onlyvisible --name 'UFOの数と表示速度の設定' >/dev/null ||
      { echo "     the dialog closed under the error box"; status=1; }
    xdotool windowfocus --sync "$box" key Return
  else
    echo "     no error box"
    status=1
  fi
  # Back on the set button, which had the focus; the next in the tab order is cancel.
  xdotool windowfocus --sync "$window" key Tab Return
  ended "$launcher" || code=$?
  release_hold
  [ $code -eq 0 ] || { echo "     the dialog ended with exit code $code"; status=1; }
  cmp "$work/before.ini" "$file" || { echo "     the refused write changed the file"; status=1; }
  # The box's text and caption as the relay trace writes them, with a hexadecimal escape for each
  # character beyond ASCII: the path and "に書き込めません.", and "ミルキワ".
  text=$(grep -a -E '^[0-9a-f]+:Call +user32\.MessageBoxW\(' "$name.relay" | head -n 1)
  echo "     ${text% ret=*}"
  grep -q -F 'L"C:\\windows\\system32\\Mirukiwa.ini \306b\66f8\304d\8fbc\3081\307e\305b\3093.",' <<<"$text" &&
    grep -q -F 'L"\30df\30eb\30ad\30ef",' <<<"$text" ||
    { echo "     the box does not name the settings file"; status=1; }
  reads_the_settings "$name.relay" || { echo "     the dialog did not read the file"; status=1; }
  return $status
}
# reads_the_settings RELAY: the saver of that relay trace asked the settings file beside it in
# System32 for the count and the speed, and found both: the lengths of the texts it got are
# those of the user's file ("7" and "100").
reads_the_settings() {
  local calls
  calls=$(awk '
    { tid = substr($0, 1, index($0, ":") - 1); sub(/ ret=[0-9a-f]*$/, "") }
    /:Call +KERNEL32\.GetPrivateProfileStringW\(/ { print; asking[tid] = 1; next }
    /:Ret +KERNEL32\.GetPrivateProfileStringW\(/ && asking[tid] { print; asking[tid] = 0 }' "$1")
  echo "$calls" | head -n 4 | sed 's/^/     /'
  grep -A1 -F 'L"Count"' <<<"$calls" | grep -q -E 'Ret +KERNEL32\.GetPrivateProfileStringW\(\) retval=0+1$' &&
    grep -A1 -F 'L"Speed"' <<<"$calls" | grep -q -E 'Ret +KERNEL32\.GetPrivateProfileStringW\(\) retval=0+3$' &&
    ! grep -F 'Call ' <<<"$calls" | grep -q -v -F 'L"C:\\windows\\system32\\Mirukiwa.ini")'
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
for fixture in HoldFile HardLink; do
  i686-w64-mingw32-g++ -municode -O2 -s -static -o "$work/$fixture.exe" "$root/tests/install/$fixture.cpp"
done
# The setup program built as the release's is, but told that it runs on ARM64.
# The version as scripts/release.sh takes it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/release-x86_64/CMakeCache.txt")
[ -n "$version" ] || { echo "installer: no version in build/release-x86_64/ (scripts/release.sh makes it)"; exit 1; }
makensis -V2 -INPUTCHARSET UTF8 -DVERSION=$version -DSCR32="$release/32bit/Mirukiwa.scr" \
  -DSCR64="$release/64bit/Mirukiwa.scr" -DOUTFILE="$work/setup-arm64.exe" -DTEST_NATIVE_MACHINE=0xAA64 \
  "$root/installer/Mirukiwa.nsi" >"$work/makensis-arm64.log"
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
  mirukiwa_copy_prefix "$clean" "$WINEPREFIX"
  cp "$work/HoldFile.exe" "$work/HardLink.exe" "$WINEPREFIX/drive_c/"
  system=$WINEPREFIX/drive_c/windows/system32
  wow64=$WINEPREFIX/drive_c/windows/syswow64
  program=$WINEPREFIX/drive_c/Program\ Files/Mirukiwa
  case $arch in
    win64) native=$MIRUKIWA_WINE64 bits=64bit other=32bit asked='C:\windows\Sysnative\Mirukiwa.ini' ;;
    win32) native=$MIRUKIWA_WINE bits=32bit other=64bit asked='C:\windows\system32\Mirukiwa.ini' ;;
  esac
  # The folder in the prefix where the granted settings file lies.
  granted=system32
  start_server
  # The relay trace of only the functions that matter here: the security functions (those that
  # read or merge an access list too, which must not be called), how the settings file is opened
  # and looked at, the look-up of the native machine, the saver's reading of its settings, and
  # its error box.
  win reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /f /d \
    'advapi32.GetSecurityInfo;advapi32.ConvertStringSidToSidW;advapi32.SetEntriesInAclW;advapi32.ConvertStringSecurityDescriptorToSecurityDescriptorW;advapi32.SetSecurityInfo;kernel32.CreateFileW;kernel32.GetFileType;kernel32.GetFileInformationByHandle;kernel32.GetProcAddress;kernel32.IsWow64Process2;kernel32.GetPrivateProfileStringW;user32.MessageBoxW' \
    >/dev/null 2>&1

  check "no settings file before the install" absent "$system/Mirukiwa.ini"
  check "silent install succeeds" install_traced install
  check "the $bits saver is in the system folder" cmp -s "$release/$bits/Mirukiwa.scr" "$system/Mirukiwa.scr"
  check "the settings file beside it holds the defaults" cmp "$defaults" "$system/Mirukiwa.ini"
  if [ $arch = win64 ]; then
    check "no saver in the 32-bit system folder" absent "$wow64/Mirukiwa.scr"
    check "no settings file in the 32-bit system folder" absent "$wow64/Mirukiwa.ini"
  fi
  check "the native machine comes from IsWow64Process2" asks_for_the_machine "$trace"
  check "the settings file gets a protected list of its own: SYSTEM and Administrators full control, Users read and write" \
    sets_the_access_list "$trace" 12019f
  check "the saver's own dialog writes the same defaults" dialog_writes_the_same
  check "the installed saver's dialog reads and writes the made file" \
    installed_dialog_uses_the_file "$system" "$wow64" "$native"
  check "the uninstaller is in place" test -f "$program/Uninstall.exe"
  if [ -n "${MIRUKIWA_TEST_SIGN_CA:-}" ]; then
    check "the installed saver is signed" signed "$system/Mirukiwa.scr"
    check "the installed uninstaller is signed" signed "$program/Uninstall.exe"
  fi

  entry=$(key_values "$uninstall_key")
  check "DisplayName" same "$(value_of "$entry" DisplayName)" "ミルキワ"
  check "DisplayVersion" same "$(value_of "$entry" DisplayVersion)" "$version"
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
  check "the installed saver reads the user's settings file" reads_the_settings "$work/$arch-saver.relay"

  check "silent uninstall succeeds" uninstall_silently
  check "the saver is gone" absent "$system/Mirukiwa.scr"
  check "the uninstaller and its folder are gone" absent "$program"
  check "the uninstall entry is gone" same "$(key_values "$uninstall_key")" ""
  desktop=$(key_values "$desktop_key")
  check "SCRNSAVE.EXE is reset" same "$(value_of "$desktop" SCRNSAVE.EXE)" ""
  check "the user's settings file stays as written" cmp "$settings" "$system/Mirukiwa.ini"

  # An upgrade over a file that an earlier install opened wider: Wine derives a file's list from
  # its mode, and for a file that all may write it reports an entry that lets everyone write and
  # delete it (FILE_GENERIC_WRITE | DELETE), as a Users entry for "Modify" would on Windows.
  # The same PC is then moved to the locked list, back and to it again: each install sets the
  # list that its own option names, in place of the one before.
  chmod o+w "$system/Mirukiwa.ini"
  while IFS='|' read -r step option users what; do
    check "a new install $what over the user's settings file succeeds" \
      install_traced "$step" ${option:+"$option"}
    check "  it keeps the user's settings file byte for byte" cmp "$settings" "$system/Mirukiwa.ini"
    check "  the kept file's list is replaced by the three entries, Users $users, nothing of the old one kept" \
      sets_the_access_list "$trace" "$users"
  done <<'STEPS'
lock|/LOCKSETTINGS|120089|with /LOCKSETTINGS
unlock||12019f|without it
relock|/LOCKSETTINGS|120089|with /LOCKSETTINGS again
STEPS
  chmod o-w "$system/Mirukiwa.ini"
  check "locked: the installed saver's dialog reads the file and shows its error box for a refused write" \
    dialog_refuses_the_write locked "$system/Mirukiwa.ini" "$native"
  # Wine runs every program as an administrator's elevated one would run.
  check "locked: an administrator's dialog reads and writes the file" \
    installed_dialog_uses_the_file "$system" "$wow64" "$native"
  check "a new install over a saver held as a running one succeeds" held_saver_replaced
  check "uninstall with the saver held, then a new install: only .oldN files go at the restart" \
    held_saver_uninstalled_then_reinstalled
  check "silent uninstall succeeds" uninstall_silently

  # A folder where the settings file belongs: nothing is granted, and a silent install says so.
  rm -f "$system/Mirukiwa.ini"
  mkdir "$system/Mirukiwa.ini"
  check "a folder at the settings file's place fails the silent install" fails_silently folder
  check "the folder gets no access list" grants_nothing "$trace"
  check "silent uninstall succeeds" uninstall_silently
  rmdir "$system/Mirukiwa.ini"

  # A file of the settings file's name that has a second name elsewhere, through a hard link: the
  # list set through the one would be the other's too, so it is refused as a folder is.
  elsewhere=$WINEPREFIX/drive_c/elsewhere.ini
  printf 'not the settings\r\n' >"$elsewhere"
  check "a hard link to a file elsewhere takes the settings file's place" \
    "$MIRUKIWA_WINE" 'C:\HardLink.exe' 'C:\elsewhere.ini' "$asked"
  check "a file with a second name fails the silent install as no plain file" \
    refused_as_not_a_file hardlink /LOCKSETTINGS
  check "the linked file gets no access list" grants_nothing "$trace"
  check "the linked file keeps its bytes and both its names" \
    same "$(stat -c %h "$elsewhere")/$(cat "$system/Mirukiwa.ini")" "2/$(cat "$elsewhere")"
  check "silent uninstall succeeds" uninstall_silently
  rm -f "$system/Mirukiwa.ini" "$elsewhere"

  check "a fresh install with /LOCKSETTINGS succeeds" install_traced fresh-lock /LOCKSETTINGS
  check "  the settings file holds the defaults" cmp "$defaults" "$system/Mirukiwa.ini"
  check "  and gets the protected list with Users read only" sets_the_access_list "$trace" 120089
  check "silent uninstall succeeds" uninstall_silently

  # The current saver as the user may have set it since: our saver spelt otherwise is still
  # ours and is reset; another saver stays.
  while IFS='|' read -r current after what; do
    check "$what" current_saver_after_uninstall "$current" "$after"
  done <<'CASES'
C:\WINDOWS\SYSTEM32\MIRUKIWA.SCR||uninstall resets our saver in other case
C:\windows\system32\Other.scr|C:\windows\system32\Other.scr|uninstall keeps a saver chosen since
CASES

  # On ARM64, where Windows 10 runs no x64 program: the 32-bit saver in the system's own System32.
  if [ $arch = win64 ]; then
    # The user's settings file, which the uninstalls kept, is no part of this system.
    rm -f "$system/Mirukiwa.ini"
    saved_setup=$setup
    setup=$work/setup-arm64.exe
    check "ARM64: silent install succeeds" install_traced arm64
    check "ARM64: the native machine comes from IsWow64Process2" asks_for_the_machine "$trace"
    check "ARM64: the 32-bit saver is in the system's own System32" cmp -s "$release/32bit/Mirukiwa.scr" "$system/Mirukiwa.scr"
    check "ARM64: no saver in the 32-bit system folder" absent "$wow64/Mirukiwa.scr"
    check "ARM64: no settings file in the system's own System32" absent "$system/Mirukiwa.ini"
    check "ARM64: the settings file in SysWOW64 holds the defaults" cmp "$defaults" "$wow64/Mirukiwa.ini"
    saved_asked=$asked
    asked='C:\windows\system32\Mirukiwa.ini' granted=syswow64
    check "ARM64: the settings file in SysWOW64 gets the same protected list of its own" \
      sets_the_access_list "$trace" 12019f
    check "ARM64: the installed saver's dialog, a 32-bit process, reads and writes that file" \
      installed_dialog_uses_the_file "$wow64" "$system" "$MIRUKIWA_WINE64"
    cp "$wow64/Mirukiwa.ini" "$work/arm64.ini"
    check "ARM64: a new install with /LOCKSETTINGS over that file succeeds" \
      install_traced arm64-lock /LOCKSETTINGS
    check "ARM64: it keeps the file byte for byte" cmp "$work/arm64.ini" "$wow64/Mirukiwa.ini"
    check "ARM64: the file in SysWOW64 gets the protected list with Users read only" \
      sets_the_access_list "$trace" 120089
    check "ARM64: locked, the installed saver's dialog reads the file and shows its error box for a refused write" \
      dialog_refuses_the_write arm64-locked "$wow64/Mirukiwa.ini" "$MIRUKIWA_WINE64"
    asked=$saved_asked granted=system32
    check "ARM64: the entry is in the system's own view" test -n "$(key_values "$uninstall_key")"
    check "ARM64: silent uninstall succeeds" uninstall_silently
    check "ARM64: the saver is gone" absent "$system/Mirukiwa.scr"
    check "ARM64: the settings file in SysWOW64 stays" test -f "$wow64/Mirukiwa.ini"
    setup=$saved_setup
  fi
done

if [ $failures -ne 0 ]; then
  echo "installer: $failures check(s) failed"
  exit 1
fi
echo "installer: all checks passed"
