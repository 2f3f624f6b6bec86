#!/usr/bin/env bash
# Sets everything up, builds the web page (scripts/web.sh), serves build/web on localhost and
# opens it in the default browser; Ctrl-C stops the server. Without a display (neither DISPLAY
# nor WAYLAND_DISPLAY set) it takes a screenshot in headless Chromium instead, after a few
# seconds of flight (MIRUKIWA_RUN_SECONDS, 4), into build/run-web/saver.png. Extra arguments
# are the address's settings, e.g. scripts/run-web.sh count=10 speed=100.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/web.sh
query=$(IFS='&'; echo "$*")

out=$(mktemp)
node scripts/serve-web.mjs build/web >"$out" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$out"' EXIT
until [ -s "$out" ]; do sleep 0.1; done
url="$(cat "$out")${query:+?$query}"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Serving the page at $url (Ctrl-C ends it)"
  xdg-open "$url" >/dev/null 2>&1 || echo "Open $url in a browser"
  wait "$server"
  exit 0
fi

tests/web/install.sh
mkdir -p build/run-web
node tests/web/screenshot.mjs "$url" build/run-web/saver.png 800 600 "${MIRUKIWA_RUN_SECONDS:-4}"
echo "No display: the page ran in headless Chromium; screenshot in build/run-web/saver.png"
