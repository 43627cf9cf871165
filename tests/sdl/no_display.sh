#!/bin/bash
# Without a display the show explains itself, points to the capture tool and
# exits with status 3, at once: SDL may not fall back to a video driver that
# shows nothing (SDL_VIDEODRIVER is left unset, as on a user's machine).
# --help and --version print and exit; a bad command line is status 64.
# Usage: no_display.sh OMBRIX_BINARY
set -u
ombrix=$(realpath "$1")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# A show that runs invisibly instead would be ended by the timeout (124).
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 20 "$ombrix" >stdout.txt 2>stderr.txt </dev/null
status=$?
cat stderr.txt
[ "$status" -eq 3 ] || fail "status $status, expected 3"
grep -q "no display is available" stderr.txt || fail "no explanation"
grep -q "ombrix-capture" stderr.txt || fail "the capture tool is not named"
echo "ok: no display gives status 3 and names ombrix-capture"

# Each case: arguments, expected status, text expected on stdout or stderr.
while IFS='|' read -r arguments expected text; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    timeout 20 "$ombrix" $arguments >stdout.txt 2>stderr.txt </dev/null
  status=$?
  [ "$status" -eq "$expected" ] || fail "ombrix $arguments: status $status, expected $expected"
  grep -q -- "$text" stdout.txt stderr.txt || fail "ombrix $arguments: no \"$text\""
  echo "ok: ombrix $arguments"
done <<'CASES'
--help|0|--music FILE
--help|0|PHOTOSENSITIVITY WARNING
--gentle|3|no display is available
--gentle --music x.ogg --bogus|64|unknown argument --bogus
--version|0|^ombrix [0-9]
--music|64|--music needs a file
--bogus|64|unknown argument --bogus
--music x.ogg --verbose|64|unknown argument --verbose
--help|0|--listen\[=SOURCE\]
--listen|3|no display is available
--listen=mic --music x.ogg|64|--music and --listen exclude each other
CASES
