#!/usr/bin/env bash
# The browser driver of the web page's tests and measurement (puppeteer-core, pinned in
# package-lock.json) into tests/web/node_modules, again whenever the lock file changes. It
# drives the Chromium that scripts/setup.sh installs and downloads no browser of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
stamp=node_modules/.installed-lock.json
if ! cmp -s package-lock.json "$stamp"; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json "$stamp"
fi
