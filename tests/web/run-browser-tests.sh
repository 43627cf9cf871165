#!/usr/bin/env bash
# Builds the web page and tests it in headless Chromium and in headless
# Firefox (ESR) against ombrix-capture. Needs the native release build's
# pictures, music and ombrix-capture. Fails (never skips) when emscripten or
# a browser is missing.
# Usage: tests/web/run-browser-tests.sh [--keep DIR] [test names...]
set -euo pipefail
cd "$(dirname "$0")/../.."
missing=()
command -v emcc >/dev/null 2>&1 || missing+=("emscripten (emcc)")
command -v chromium >/dev/null 2>&1 || missing+=("chromium")
command -v firefox-esr >/dev/null 2>&1 || missing+=("firefox-esr")
if [ ${#missing[@]} -gt 0 ]; then
  list=$(printf '%s, ' "${missing[@]}")
  echo "web tests: cannot run, missing: ${list%, }. Install them with scripts/install-deps.sh --all" >&2
  exit 1
fi
[ -f build/release/CMakeCache.txt ] || cmake --preset release
cmake --build --preset release -j"$(nproc)" --target ombrix_embedded_images ombrix_music ombrix-capture decoders_smoke
cmake --preset web
cmake --build --preset web -j"$(nproc)"
cmake --build --preset web -j"$(nproc)" --target decoders_smoke
echo "== the page's decoder libraries on node, against the native ones"
failed=()
tests/web/node_decoders_check.sh build/web/tests/decoders_smoke.js build/release/bin/decoders_smoke \
  tests/decoders/fixtures/tone.mp3 tests/decoders/fixtures/tone.flac tests/decoders/fixtures/tone.opus ||
  failed+=("node (decoder libraries)")
for browser in chromium firefox; do
  echo "== web tests in $browser"
  python3 tests/web/web_tests.py --browser "$browser" --site build/web/bin \
    --capture build/release/bin/ombrix-capture "$@" || failed+=("$browser")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "web tests failed in: ${failed[*]}" >&2
  exit 1
fi
