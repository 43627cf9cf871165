#!/bin/bash
# Without a display the show explains itself, points to the capture tool and
# exits with status 3.
# Usage: no_display.sh OMBRIX_BINARY
set -u
ombrix=$(realpath "$1")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$ombrix" >stdout.txt 2>stderr.txt </dev/null
status=$?
cat stderr.txt
[ "$status" -eq 3 ] || { echo "FAIL: status $status, expected 3"; exit 1; }
grep -q "no display is available" stderr.txt || { echo "FAIL: no explanation"; exit 1; }
grep -q "ombrix-capture" stderr.txt || { echo "FAIL: the capture tool is not named"; exit 1; }
echo "ok: no display gives status 3 and names ombrix-capture"
