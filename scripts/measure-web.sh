#!/usr/bin/env bash
# What the web page costs the browser (bench/web/measure.mjs): headless Chromium's CPU time over
# MIRUKIWA_MEASURE_SECONDS (60) each for the page, a naive page that puts the whole canvas every
# frame, a floor page whose timer draws nothing and a least page that puts one 32 x 32 square
# per tick, at 1920 x 1080; the goal is the page above the floor at most 0.1 of the naive page
# above it. Then the time from navigation to the first frame. A measurement, not a test: it
# reports and does not fail on the figures. MIRUKIWA_CHROMIUM names another browser binary.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/web.sh >/dev/null
tests/web/install.sh
node bench/web/measure.mjs "${MIRUKIWA_MEASURE_SECONDS:-60}"
