#!/usr/bin/env bash
# The Debian package: made by CPack from the native build, checked by lintian (no errors),
# installed with dpkg -i, its program run from where it was installed, then purged with nothing
# left behind. Needs root, and a machine without the package installed.
#
#   tests/x11/package.sh [BUILD]     (BUILD: the native build folder, build/native by default)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:-build/native}
find_ufos=$PWD/$build/tests/x11/find_ufos
source scripts/display.sh
fail() {
  echo "package test: $*" >&2
  exit 1
}
installed() { dpkg-query -W -f='${Status}' mirukiwa 2>/dev/null | grep -q "install ok installed"; }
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
installed && fail "mirukiwa is installed already; remove it first (dpkg --purge mirukiwa)"

mkdir -p "$build/package"
rm -f "$build"/package/mirukiwa_*.deb
(cd "$build" && cpack -G DEB >package/cpack.log 2>&1) || fail "cpack failed, see $build/package/cpack.log"
deb=$(echo "$build"/package/mirukiwa_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
echo "package test: $deb, $(stat -c %s "$deb") bytes"

lint=0
report=$(lintian --fail-on error "$deb" 2>&1) || lint=$?
grep -v "running with root privileges" <<<"$report" || true
[ "$lint" -eq 0 ] || fail "lintian reports errors"
echo "package test: lintian reports no errors"

expected="./usr/libexec/xscreensaver/mirukiwa
./usr/share/doc/mirukiwa/changelog.gz
./usr/share/doc/mirukiwa/copyright
./usr/share/man/man6/mirukiwa.6.gz
./usr/share/xscreensaver/config/mirukiwa.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] || fail "the package holds: $files"
# Worked out by dpkg-shlibdeps from what the program links.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libxext6; do
  [[ $depends == *"$library"* ]] || fail "no $library in Depends: $depends"
done
echo "package test: Depends: $depends"

# Where the package puts files, and dpkg's own record of it: the same before and after.
watched=(/usr/libexec/xscreensaver /usr/share/xscreensaver/config /usr/share/man/man6
         /usr/share/doc /var/lib/dpkg/info)
snapshot() { find "${watched[@]}" 2>/dev/null | sort; }
before=$(snapshot)

dpkg_retrying -i "$deb" || fail "dpkg -i failed"
installed || fail "not installed after dpkg -i"
program=/usr/libexec/xscreensaver/mirukiwa
[ -x "$program" ] || fail "no $program"
xmllint --noout /usr/share/xscreensaver/config/mirukiwa.xml || fail "the description is not well formed"
"$program" --help | grep -q -- "--count N" || fail "$program --help"

mirukiwa_start_display 320x240x24
trap mirukiwa_stop_display EXIT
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
kill -TERM "$hack"
code=0
wait "$hack" || code=$?
mirukiwa_stop_display
[ -n "$seen" ] || fail "the installed program shows no UFO"
[ "$code" -eq 0 ] || fail "the installed program ended with $code on SIGTERM"
echo "package test: the installed program draws UFOs and ends with 0 on SIGTERM"

dpkg_retrying --purge mirukiwa || fail "dpkg --purge failed"
installed && fail "still installed after dpkg --purge"
after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the removal left something behind"
fi
echo "package test: purged, nothing left behind"
