#!/usr/bin/env bash
# Compiles windows_rand_check.cpp for Windows and runs it under Wine, so the
# table of rand values is checked against the Windows C runtime itself.
# Usage: wine_rand_check.sh COMPILER SOURCE_DIR PREFIX WORK_DIR
set -uo pipefail
compiler=$1 source_dir=$2 prefix=$3 work=$4
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || { echo "SKIP: wine64 is not installed (Debian package wine64)"; exit 77; }
[ -f "$prefix/.ombrix-ready" ] || { echo "FAIL: the Wine prefix $prefix was not made"; exit 1; }
mkdir -p "$work"
"$compiler" -std=c++20 -O2 -Wall -Wextra -Werror -static -I"$source_dir" \
  "$source_dir/tests/windows/windows_rand_check.cpp" -o "$work/windows_rand_check.exe" || exit 1
export WINEPREFIX=$prefix WINEDEBUG=-all HOME=$prefix.home
exec "$wine" "$work/windows_rand_check.exe"
