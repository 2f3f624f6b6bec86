#!/usr/bin/env bash
# Builds the web page into build/web/: index.html, saver.js and mirukiwa.wasm, the core compiled
# to WebAssembly (the wasm preset). The folder is ready to be served as static files as it is
# (a GitHub Pages folder, say); it prints the three files' size together.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$(nproc)" >/dev/null
rm -rf build/web
mkdir -p build/web
cp web/index.html web/saver.js build/wasm/web/mirukiwa.wasm build/web/
echo "build/web: $(cat build/web/* | wc -c) bytes (index.html, saver.js, mirukiwa.wasm)"
