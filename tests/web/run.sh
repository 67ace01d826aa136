#!/usr/bin/env bash
# The web page in headless chromium: installs the test's npm packages (never a browser), then
# runs browser.test.mjs. Usage: tests/web/run.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
native=$(cd "${1:-build}" && pwd)
web=$(cd "${2:-build-web}" && pwd)
for file in "$native/lvn" "$web/lvn.js" "$web/lvn.wasm" /usr/bin/chromium; do
  [ -e "$file" ] || { echo "missing: $file (run make build web)"; exit 1; }
done
cd "$here"
if ! [ -d node_modules/puppeteer-core ] || ! [ node_modules/.package-lock.json -nt package-lock.json ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "page weight without the pack: $(cat "$web"/index.html "$web"/lvn-page.js "$web"/lvn.js "$web"/lvn.wasm | wc -c) bytes"
LVN_BUILD="$native" LVN_WEB_BUILD="$web" LVN_SOURCE_DIR="$source_dir" LVN_WORK="$work" \
  node --test --test-concurrency=1 browser.test.mjs
