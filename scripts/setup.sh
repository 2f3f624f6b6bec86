#!/usr/bin/env bash
# Installs what building, running and testing Mirukiwa needs on Debian, skipping what is there.
# Run as root (CI and the development machines are); elsewhere it uses sudo. The packages come
# in groups, one per part of the work; a new part adds its own group to the list below.
set -euo pipefail

# The native build: compilers, GoogleTest (also its sources, for the cross builds), benchmarks,
# and the libraries the picture tool writes PNG and GIF files with.
native=(cmake g++ googletest libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev libgif-dev)
# The Windows builds and what runs and drives them: MinGW-w64, Wine of both bitnesses, virtual
# and nested X servers and the resolution and root colour of a nested one, input and
# screenshots, the Japanese fonts of the dialog.
windows=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
         xvfb xserver-xephyr x11-utils x11-xserver-utils xdotool imagemagick fonts-ipafont-gothic)
# The X11 hack and its Debian package: the X11 headers, the real XScreenSaver daemon and MATE's
# screen saver that the tests run it under (MATE's in a D-Bus session of its own, its settings
# through gsettings, its theme list read through the accessibility bus), the locker xsecurelock
# and the idle launcher xautolock that run it by the README's lines, the package's tools
# and checkers (systemd and man-db for checking the Wayland package's user unit and the manual
# page it names), and the process tools of those tests (strace tells how a hack that a daemon
# started ended).
linux=(libx11-dev libxext-dev xscreensaver xscreensaver-data mate-screensaver xsecurelock xautolock
       dbus-daemon libglib2.0-bin dconf-gsettings-backend at-spi2-core python3-gi gir1.2-atspi-2.0
       lintian desktop-file-utils dpkg-dev libxml2-utils systemd man-db procps strace)
# The Wayland client and its tests: the client libraries, the protocol descriptions (KDE's for
# its idle protocol) and their code generator, sd-bus for GNOME's idle monitor, a headless
# compositor with its idle daemon, screenshots and typing, and python3, with which the tests
# read the compositor's answers and the client's reports.
wayland=(libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols libsystemd-dev
         libxkbcommon-dev pkgconf
         sway swayidle grim wtype python3)
# The Wayland client's tests on three more compositors, each with what the tests drive it by:
# KWin (spectacle for captures, and the Qt Wayland platform that spectacle needs; its fake
# input's protocol description is the Wayland group's), GNOME Shell (D-Bus, through which the
# tests inject input and capture with the linux group's python3 GObject bindings, and the
# session manager that holds idle inhibitions), and weston on a virtual X server (xdotool and
# ImageMagick of the Windows group). Installed without what they only recommend: a desktop's
# recommendations are several hundred packages that no test uses.
desktops=(kwin-wayland kde-spectacle qtwayland5 gnome-shell dbus gnome-session-bin weston)
# The Linux programs' settings: GLib and GIO, with which they check that the settings file is
# text and read GNOME's own blank and lock through GSettings.
settings=(libglib2.0-dev)
# The settings window: GTK 4 and gettext's catalog compiler; its test drives it through the
# accessibility bus (the linux group's AT-SPI and python3 GObject bindings) with xdotool, reads
# GNOME's settings through dconf, and makes the Japanese and German locales it speaks in from
# the locale sources.
window=(libgtk-4-dev gettext dconf-gsettings-backend locales)
# The fuzzers: clang with its sanitizer and libFuzzer runtimes, of Debian's default version.
fuzz=(clang libclang-rt-dev)
# The web page: clang 14 for WebAssembly with the wasm32 C and C++ runtimes and its linker (no
# SDK), and what its tests and scripts run: Debian's Chromium (the headless shell for the tests,
# the full browser for a look), xdg-open for the default browser, and Node.js, which runs the
# browser driver of the tests' lock file and serves the page. npm comes with some Node.js builds
# of other origins (and would clash with them as a package); Debian ships it as a package of its
# own.
web=(clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
     libclang-rt-14-dev-wasm32 chromium chromium-headless-shell nodejs xdg-utils)
command -v npm >/dev/null || web+=(npm)
# The release: the setup program, and signing it with a code-signing key and checking the
# signatures (the tests make a throw-away certificate authority with openssl).
release=(nsis osslsigncode openssl)

need=() lean=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in "${native[@]}" "${windows[@]}" "${linux[@]}" "${wayland[@]}" "${settings[@]}" \
           "${window[@]}" "${fuzz[@]}" "${web[@]}" "${release[@]}"; do
  have "$pkg" || need+=("$pkg")
done
for pkg in "${desktops[@]}"; do
  have "$pkg" || lean+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && [ ${#lean[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "Installing: ${need[*]} ${lean[*]}"
# The package files that this install fetches are deleted once installed: some gigabytes, with
# the desktops, that a test machine's disk needs for the test runs.
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o APT::Keep-Downloaded-Packages=false "$@"
}
$sudo apt-get update -qq
if [ ${#need[@]} -gt 0 ]; then
  apt_get install -y -qq "${need[@]}" >/dev/null
fi
if [ ${#lean[@]} -gt 0 ]; then
  apt_get install -y -qq --no-install-recommends "${lean[@]}" >/dev/null
fi
