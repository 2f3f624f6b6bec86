#!/usr/bin/env bash
# The Debian packages, mirukiwa (the X11 hack), mirukiwa-wayland (the Wayland client) and
# mirukiwa-settings (the settings window): made by one CPack run from the native build, checked
# by lintian (no errors, no warnings), installed with dpkg -i, their programs run from where they
# were installed (the hack on a virtual X server, by MATE's screen saver through its theme entry
# (mate.sh), and by XScreenSaver, xsecurelock and xautolock with the lines the README gives
# (hosts.sh); the client on headless sway; the settings window driven through the accessibility
# bus with its installed catalogs (tests/settings-window/window.sh)), its menu entry checked by
# desktop-file-validate, the client's systemd user unit checked by systemd-analyze, found off
# and turned on by the user's one command, then purged with nothing left behind. Needs root, and
# a machine without the packages installed.
#
#   tests/x11/package.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
find_ufos=$PWD/$build/tests/x11/find_ufos
check=$PWD/$build/tests/wayland/wayland_capture_check
source scripts/display.sh
# shellcheck source=scripts/sway.sh
source scripts/sway.sh
fail() {
  echo "package test: $*" >&2
  exit 1
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# dpkg waits for no one: another installation may hold its lock for a while.
dpkg_retrying() {
  local output
  for _ in $(seq 60); do
    if output=$(dpkg "$@" 2>&1); then return 0; fi
    grep -q "lock" <<<"$output" || break
    sleep 2
  done
  echo "$output" >&2
  return 1
}
packages=(mirukiwa mirukiwa-wayland mirukiwa-settings)
for package in "${packages[@]}"; do
  installed "$package" && fail "$package is installed already; remove it first (dpkg --purge $package)"
done

mkdir -p "$build/package"
rm -f "$build"/package/mirukiwa*.deb
(cd "$build" && cpack -G DEB >package/cpack.log 2>&1) || fail "cpack failed, see $build/package/cpack.log"
deb=$(echo "$build"/package/mirukiwa_*.deb)
wayland_deb=$(echo "$build"/package/mirukiwa-wayland_*.deb)
settings_deb=$(echo "$build"/package/mirukiwa-settings_*.deb)
for file in "$deb" "$wayland_deb" "$settings_deb"; do
  [ -f "$file" ] || fail "cpack made no $file"
done
for file in "$deb" "$wayland_deb" "$settings_deb"; do
  echo "package test: $file, $(stat -c %s "$file") bytes"
  lint=0
  report=$(lintian --fail-on error,warning "$file" 2>&1) || lint=$?
  grep -v "running with root privileges" <<<"$report" || true
  [ "$lint" -eq 0 ] || fail "lintian reports errors or warnings for $file"
  # The licence, in Debian's machine-readable form.
  copyright=$(dpkg-deb --fsys-tarfile "$file" | tar -xO --wildcards './usr/share/doc/*/copyright')
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    <<<"$copyright" || fail "$file: the copyright file has no Format line"
  grep -qx "License: Expat" <<<"$copyright" || fail "$file: the copyright file names no Expat"
  grep -q "^ Permission is hereby granted" <<<"$copyright" || fail "$file: no licence text"
  [ "$(dpkg-deb -f "$file" Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] ||
    fail "the packages name different maintainers"
done
echo "package test: lintian reports no errors or warnings; the copyright files declare Expat"

expected="./usr/libexec/xscreensaver/mirukiwa
./usr/share/applications/screensavers/mirukiwa.desktop
./usr/share/doc/mirukiwa/changelog.gz
./usr/share/doc/mirukiwa/copyright
./usr/share/man/man6/mirukiwa.6.gz
./usr/share/xscreensaver/config/mirukiwa.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] || fail "the package holds: $files"
expected="./usr/bin/mirukiwa-wayland
./usr/lib/systemd/user/mirukiwa-wayland.service
./usr/share/doc/mirukiwa-wayland/changelog.gz
./usr/share/doc/mirukiwa-wayland/copyright
./usr/share/man/man6/mirukiwa-wayland.6.gz"
files=$(dpkg-deb -c "$wayland_deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] || fail "the Wayland package holds: $files"
expected="./usr/bin/mirukiwa-settings
./usr/share/applications/mirukiwa-settings.desktop
./usr/share/doc/mirukiwa-settings/changelog.gz
./usr/share/doc/mirukiwa-settings/copyright
./usr/share/icons/hicolor/128x128/apps/mirukiwa-settings.png
./usr/share/icons/hicolor/256x256/apps/mirukiwa-settings.png
./usr/share/icons/hicolor/32x32/apps/mirukiwa-settings.png
./usr/share/icons/hicolor/64x64/apps/mirukiwa-settings.png
./usr/share/locale/en/LC_MESSAGES/mirukiwa-settings.mo
./usr/share/locale/ja/LC_MESSAGES/mirukiwa-settings.mo
./usr/share/man/man1/mirukiwa-settings.1.gz"
files=$(dpkg-deb -c "$settings_deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] || fail "the settings window's package holds: $files"
# Worked out by dpkg-shlibdeps from what each program links.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libxext6; do
  [[ $depends == *"$library"* ]] || fail "no $library in Depends: $depends"
done
echo "package test: Depends: $depends"
wayland_depends=$(dpkg-deb -f "$wayland_deb" Depends)
for library in libc6 libwayland-client0 libxkbcommon0; do
  [[ $wayland_depends == *"$library"* ]] || fail "no $library in Depends: $wayland_depends"
done
[[ $wayland_depends == *libx11* ]] && fail "the Wayland client depends on Xlib: $wayland_depends"
echo "package test: mirukiwa-wayland Depends: $wayland_depends"
settings_depends=$(dpkg-deb -f "$settings_deb" Depends)
[[ $settings_depends == *libgtk-4-1* ]] || fail "no libgtk-4-1 in Depends: $settings_depends"
[ "$(dpkg-deb -f "$wayland_deb" Recommends)" = mirukiwa-settings ] ||
  fail "mirukiwa-wayland does not recommend the settings window"
echo "package test: mirukiwa-settings Depends: $settings_depends"

# Where the package puts files, and dpkg's own record of it: the same before and after.
watched=(/usr/libexec/xscreensaver /usr/share/xscreensaver/config
         /usr/share/applications/screensavers /usr/share/man/man6 /usr/share/doc /usr/bin
         /usr/lib/systemd/user /etc/systemd/user /var/lib/dpkg/info /usr/share/applications
         /usr/share/icons/hicolor /usr/share/locale/en /usr/share/locale/ja /usr/share/man/man1)
snapshot() { find "${watched[@]}" 2>/dev/null | sort; }
before=$(snapshot)

# Whatever way the test ends, it leaves no server running and none of its packages installed,
# so that a failed run does not refuse the next one.
installed_here=
cleanup() {
  mirukiwa_stop_display
  mirukiwa_stop_sway
  [ -z "$installed_here" ] || dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true
}
trap cleanup EXIT
installed_here=yes
dpkg_retrying -i "$deb" "$wayland_deb" "$settings_deb" || fail "dpkg -i failed"
for package in "${packages[@]}"; do
  installed "$package" || fail "$package is not installed after dpkg -i"
done
program=/usr/libexec/xscreensaver/mirukiwa
[ -x "$program" ] || fail "no $program"
xmllint --noout /usr/share/xscreensaver/config/mirukiwa.xml || fail "the description is not well formed"
"$program" --help | grep -q -- "--count N" || fail "$program --help"

mirukiwa_start_display 320x240x24
"$program" --root --speed 50 &
hack=$!
seen=
for _ in $(seq 10); do
  sleep 0.3
  if "$find_ufos" 1 >/dev/null; then
    seen=yes
    break
  fi
done
# end_shown PID SHOWN WHAT: ends the installed program PID with SIGTERM; it must have shown its
# UFOs (SHOWN not empty) and end by that signal.
end_shown() {
  local code=0
  kill -TERM "$1"
  wait "$1" || code=$?
  [ -n "$2" ] || fail "the installed $3 shows no UFO"
  [ "$code" -eq $((128 + $(kill -l TERM))) ] || fail "the installed $3 ended with $code on SIGTERM"
}
end_shown "$hack" "$seen" "$program"
mirukiwa_stop_display
echo "package test: the installed program draws UFOs and ends by SIGTERM on SIGTERM"
# Its theme entry for MATE's screen saver, which the desktop's own checker takes.
desktop-file-validate --no-hints /usr/share/applications/screensavers/mirukiwa.desktop ||
  fail "desktop-file-validate refuses the theme entry"
tests/x11/mate.sh "$build" || fail "MATE's screen saver does not run the installed program"
tests/x11/hosts.sh "$build" || fail "the X11 hosts do not run the installed program by the docs' lines"

# The installed client on headless sway, under its test seam: its output shows the core's frame.
wayland_program=/usr/bin/mirukiwa-wayland
"$wayland_program" --help | grep -q -- "--window" || fail "$wayland_program --help"
mirukiwa_start_sway 640x480 || fail "no compositor for $wayland_program"
spawn_as_wayland_user "$wayland_program" --test-seed 3 --test-frames 2 >"$build/package/wayland.out" &
client=$!
for _ in $(seq 100); do
  grep -q "^held" "$build/package/wayland.out" && break
  sleep 0.1
done
shown=
for _ in $(seq 10); do
  as_wayland_user grim -t ppm -o HEADLESS-1 - >"$build/package/wayland.ppm"
  if "$check" "$build/package/wayland.ppm" 2 3 2 640 480 1 >/dev/null 2>&1; then
    shown=yes
    break
  fi
  sleep 0.2
done
end_shown "$client" "$shown" "$wayland_program"
mirukiwa_stop_sway
echo "package test: the installed mirukiwa-wayland shows the core's frame and ends by SIGTERM on it"

# The user unit: systemd's own check finds nothing to say (its manual page is there too), it is
# off for every user, and the README's one command turns it on in the graphical session. Its
# command waits on sway without drawing until SIGTERM ends it by that signal, which systemd counts
# as a clean stop. No user manager runs on this machine, so that the unit's restart is checked by
# its lines: it restarts after a failure, soon, but not on the exit code of no idle source.
unit=/usr/lib/systemd/user/mirukiwa-wayland.service
unit_home=$(mirukiwa_test_folder)
unit_runtime=$(mirukiwa_test_folder)
as_unit_user() { as_test_user HOME="$unit_home" XDG_RUNTIME_DIR="$unit_runtime" "$@"; }
report=$(as_unit_user systemd-analyze --user verify "$unit" 2>&1) || fail "systemd-analyze: $report"
[ -z "$report" ] || fail "systemd-analyze verify says: $report"
[ "$(systemctl --global is-enabled mirukiwa-wayland.service)" = disabled ] ||
  fail "the unit is not off for every user"
[ "$(as_unit_user systemctl --user is-enabled mirukiwa-wayland.service)" = disabled ] ||
  fail "the unit is not off for the user"
as_unit_user systemctl --user --no-reload enable mirukiwa-wayland.service >/dev/null 2>&1 ||
  fail "systemctl --user enable failed"
[ "$(as_unit_user systemctl --user is-enabled mirukiwa-wayland.service)" = enabled ] ||
  fail "systemctl --user enable did not turn it on"
[ -L "$unit_home/.config/systemd/user/graphical-session.target.wants/mirukiwa-wayland.service" ] ||
  fail "enabled, the unit is not wanted by graphical-session.target"
command=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$command" = "$wayland_program --idle" ] || fail "the unit runs '$command'"
[ "$(sed -n 's/^Restart=//p' "$unit")" = on-failure ] || fail "the unit does not restart on failure"
[ "$(sed -n 's/^RestartPreventExitStatus=//p' "$unit")" = 3 ] ||
  fail "the unit does not keep from restarting on 3 (no idle source)"
rm -rf "$unit_home" "$unit_runtime"
mirukiwa_start_sway 640x480 || fail "no compositor for the unit's command"
# shellcheck disable=SC2086
spawn_as_wayland_user $command >"$build/package/unit.out" 2>&1 &
client=$!
sleep 1
kill -0 "$client" || fail "the unit's command ended: $(cat "$build/package/unit.out")"
[ "$(grep -c memfd:mirukiwa-wayland "/proc/$client/maps")" -eq 0 ] ||
  fail "the unit's command holds buffers while it waits"
kill -TERM "$client"
code=0
wait "$client" || code=$?
[ "$code" -eq $((128 + $(kill -l TERM))) ] || fail "the unit's command ended with $code on SIGTERM"
mirukiwa_stop_sway
echo "package test: the user unit passes systemd-analyze verify, is off until enabled, and waits"

# The settings window from its menu entry's command, speaking from the installed catalogs.
entry=/usr/share/applications/mirukiwa-settings.desktop
desktop-file-validate --no-hints "$entry" || fail "desktop-file-validate refuses $entry"
[ "$(sed -n 's/^Exec=//p' "$entry")" = mirukiwa-settings ] || fail "$entry runs another command"
[ -f "/usr/share/icons/hicolor/256x256/apps/$(sed -n 's/^Icon=//p' "$entry").png" ] ||
  fail "the menu entry's icon is not in the icon theme"
tests/settings-window/window.sh "$build" /usr/bin/mirukiwa-settings ||
  fail "the installed settings window does not pass its test"

dpkg_retrying --purge "${packages[@]}" || fail "dpkg --purge failed"
installed_here=
for package in "${packages[@]}"; do
  installed "$package" && fail "$package is still installed after dpkg --purge"
done
after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the removal left something behind"
fi
echo "package test: purged, nothing left behind"
