#!/usr/bin/env bash
# Runs the web build's decoders_smoke.js (the decoder libraries the page
# links, tests/decoders) on node and checks that it decodes the fixtures as
# the native build does.
# Usage: node_decoders_check.sh JS_PROGRAM NATIVE_PROGRAM FIXTURE...
set -uo pipefail
[ $# -ge 3 ] || { sed -n 2,5p "$0" | sed 's/^# //'; exit 2; }
js=$1 native=$2
shift 2
command -v node >/dev/null || { echo "FAIL: node is not installed (it comes with emscripten)"; exit 1; }
[ -f "$js" ] || { echo "FAIL: $js was not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native" "$@" >"$work/native" || { echo "FAIL: the native $native failed"; exit 1; }
# This emscripten's loader takes node 18's fetch for a browser's.
node --no-experimental-fetch "$js" "$@" >"$work/web" || { echo "FAIL: $js on node failed"; exit 1; }
exec "$(dirname "$0")/../decoders/same_decoding.sh" "$work/native" "$work/web"
