#!/usr/bin/env bash
# Runs the Windows build's decoders_smoke.exe (the decoder libraries BASS.dll
# links, tests/decoders) under Wine and checks that it decodes the fixtures
# as the native build does.
# Usage: wine_decoders_check.sh PREFIX EXE NATIVE_PROGRAM FIXTURE...
set -uo pipefail
[ $# -ge 4 ] || { sed -n 2,5p "$0" | sed 's/^# //'; exit 2; }
prefix=$1 exe=$2 native=$3
shift 3
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || { echo "SKIP: wine64 is not installed (Debian package wine64)"; exit 77; }
[ -f "$prefix/.ombrix-ready" ] || { echo "FAIL: the Wine prefix $prefix was not made"; exit 1; }
[ -f "$exe" ] || { echo "FAIL: $exe was not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native" "$@" >"$work/native" || { echo "FAIL: the native $native failed"; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all HOME=$prefix.home
# Wine reads the Unix paths through its Z: drive; its console ends lines with CR LF.
"$wine" "$exe" "$@" >"$work/wine" || { echo "FAIL: $exe under Wine failed"; exit 1; }
tr -d '\r' <"$work/wine" >"$work/windows"
exec "$(dirname "$0")/../decoders/same_decoding.sh" "$work/native" "$work/windows"
