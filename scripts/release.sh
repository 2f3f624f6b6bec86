#!/usr/bin/env bash
# Builds the release into build/release/: both Mirukiwa.scr (size-optimised, stripped, static
# runtime) under 32bit/ and 64bit/, the user guides in Japanese and English, and the setup
# program Mirukiwa-setup.exe that installs the one that fits the system.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
out=$PWD/build/release
rm -rf "$out"

for preset in release-i686 release-x86_64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target Mirukiwa
  cmake --install "build/$preset" --prefix "$out" >/dev/null
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release-x86_64/CMakeCache.txt)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" \
  -DSCR32="$out/32bit/Mirukiwa.scr" -DSCR64="$out/64bit/Mirukiwa.scr" \
  -DOUTFILE="$out/Mirukiwa-setup.exe" installer/Mirukiwa.nsi

echo "Release $version in $out:"
(cd "$out" && find . -type f | sort | xargs -d '\n' stat -c '%8s  %n')
