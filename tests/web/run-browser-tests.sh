#!/usr/bin/env bash
# Builds the web page and tests it in headless Chromium against ombrix-capture.
# Needs the native release build's pictures, music and ombrix-capture.
# Fails (never skips) when emscripten or chromium is missing.
# Usage: tests/web/run-browser-tests.sh [--keep DIR] [test names...]
set -euo pipefail
cd "$(dirname "$0")/../.."
missing=()
command -v emcc >/dev/null 2>&1 || missing+=("emscripten (emcc)")
command -v chromium >/dev/null 2>&1 || missing+=("chromium")
if [ ${#missing[@]} -gt 0 ]; then
  list=$(printf '%s, ' "${missing[@]}")
  echo "web tests: cannot run, missing: ${list%, }. Install them with scripts/install-deps.sh --all" >&2
  exit 1
fi
[ -f build/release/CMakeCache.txt ] || cmake --preset release
cmake --build --preset release -j"$(nproc)" --target ombrix_embedded_images ombrix_music ombrix-capture
cmake --preset web
cmake --build --preset web -j"$(nproc)"
exec python3 tests/web/web_tests.py --site build/web/bin --capture build/release/bin/ombrix-capture "$@"
