#!/usr/bin/env bash
# The browser driver of the web page's tests and measurement (puppeteer-core, pinned in
# package-lock.json) into tests/web/node_modules, once per change of the lock file. It drives
# the Chromium that scripts/setup.sh installs and downloads no browser of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
if ! cmp -s package-lock.json node_modules/.package-lock.json 2>/dev/null ||
   [ ! -d node_modules/puppeteer-core ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
