#!/usr/bin/env bash
# Installs what building, running and testing Mirukiwa needs on Debian, skipping what is there.
# Run as root (CI and the development machines are); elsewhere it uses sudo.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake g++ googletest libgtest-dev libbenchmark-dev \
           g++-mingw-w64-i686 g++-mingw-w64-x86-64 \
           wine wine64 wine32:i386 xvfb xserver-xephyr x11-utils xdotool imagemagick \
           fonts-ipafont-gothic \
           libx11-dev libxext-dev xscreensaver xscreensaver-data lintian dpkg-dev libxml2-utils procps \
           clang libclang-rt-14-dev nsis; do
  have "$pkg" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "Installing: ${need[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
