#!/usr/bin/env bash
# Reproducible release builds: each release preset is built twice from the same sources, in two
# fresh build folders of different names, and the two Mirukiwa.scr must be byte-identical, with
# no link time in the PE header. Fails (exit 1) when they differ.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
work=build/reproducible
status=0

for preset in release-i686 release-x86_64; do
  builds=()
  for copy in first second-build; do
    dir=$work/$copy/$preset
    rm -rf "$dir"
    cmake --preset "$preset" -B "$dir" >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target Mirukiwa >/dev/null
    builds+=("$dir/Mirukiwa.scr")
  done
  if cmp "${builds[0]}" "${builds[1]}"; then
    echo "ok   $preset: two builds are byte-identical ($(stat -c %s "${builds[0]}") bytes)"
  else
    echo "FAIL $preset: two builds of the same sources differ"
    status=1
  fi
  # The COFF header's TimeDateStamp: 8 bytes into the PE header, whose offset is at 0x3c.
  pe=$(od -An -tu4 -j60 -N4 "${builds[0]}" | tr -d ' ')
  stamp=$(od -An -tu4 -j$((pe + 8)) -N4 "${builds[0]}" | tr -d ' ')
  if [ "$stamp" = 0 ]; then
    echo "ok   $preset: no time stamp in the PE header"
  else
    echo "FAIL $preset: PE header time stamp is $stamp"
    status=1
  fi
done
exit $status
