#!/usr/bin/env bash
# The web page's tests in Debian's headless Chromium: builds the page (scripts/web.sh) and the
# native core's reference frames (native preset), installs the browser driver from the lock
# file, and runs page.test.mjs against build/web served over HTTP.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
scripts/web.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target web_reference_frame >/dev/null
tests/web/install.sh
node --test --test-reporter=tap tests/web/page.test.mjs
