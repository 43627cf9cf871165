#!/usr/bin/env bash
# Checks the linked Windows modules of a cross build from their PE headers:
#   ombrix.exe  GUI program; imports the nine audio calls by plain name from
#               BASS.dll; no DirectDraw import (ddraw.dll is loaded at run
#               time); no compiler runtime DLLs; icon 1 and dialog 101.
#   BASS.dll    (both copies) exports exactly the nine calls by plain name;
#               its one resource is the version (16/1) with ombrix's version;
#               it imports system DLLs only (the decoders are linked in).
# Usage: check_modules.sh x86_64|i686 BUILD_DIR VERSION
set -uo pipefail
arch=$1
build=$2
version=$3
objdump=$arch-w64-mingw32-objdump
if ! command -v "$objdump" >/dev/null; then
  echo "SKIP: $objdump is not installed (binutils-mingw-w64)"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

bass_calls="BASS_ChannelGetData BASS_ChannelPlay BASS_ChannelStop BASS_Free BASS_GetVersion BASS_Init BASS_SetVolume BASS_Stop BASS_StreamCreateFile"

# The private headers of a module, read once per check.
headers() {
  "$objdump" -p "$1" >"$work/headers.txt" || fail "$objdump cannot read $1"
  cat "$work/headers.txt"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# DLL names a module imports, lower case, one line, sorted.
imported_dlls() {
  headers "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ' | sed 's/ $//'
}

# Names imported from one DLL (given in lower case), sorted, one line.
imports_from() {
  headers "$1" | awk -v dll="$2" '
    /^[ \t]*DLL Name:/ { current = tolower($3); next }
    /^[ \t]*$/ { current = "" }
    current == dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print $3 }
  ' | sort | tr '\n' ' ' | sed 's/ $//'
}

# Names a DLL exports, sorted, one line.
exported_names() {
  headers "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ' | sed 's/ $//'
}

# Resources as type/name pairs of numeric ids, sorted, one line.
resource_ids() {
  headers "$1" | sed -n '/^The .rsrc Resource Directory section:/,/^$/p' | awk '
    function hex(text,   i, value) {
      sub(/^0x/, "", text)
      sub(/,$/, "", text)
      value = 0
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    /^[0-9a-f]+   Entry: ID:/ { type = hex($4); next }
    /^[0-9a-f]+     Entry: ID:/ { print type "/" hex($4) }
  ' | sort -t/ -k1,1n -k2,2n | tr '\n' ' ' | sed 's/ $//'
}

exe=$build/bin/ombrix.exe
if [ ! -f "$exe" ]; then
  fail "$exe was not built"
else
  headers "$exe" | grep 'Subsystem.*(Windows GUI)' >/dev/null || fail "ombrix.exe is not a GUI program"
  dlls=$(imported_dlls "$exe")
  echo "ombrix.exe imports: $dlls"
  for dll in $dlls; do
    case $dll in
      kernel32.dll | msvcrt.dll | user32.dll | gdi32.dll | winmm.dll | bass.dll) ;;
      *) fail "ombrix.exe imports $dll" ;;
    esac
  done
  for dll in bass.dll winmm.dll user32.dll; do
    case " $dlls " in *" $dll "*) ;; *) fail "ombrix.exe does not import $dll" ;; esac
  done
  bass=$(imports_from "$exe" bass.dll)
  [ "$bass" = "$bass_calls" ] || fail "ombrix.exe imports from BASS.dll: '$bass', expected '$bass_calls'"
  grep -a 'ddraw.dll' "$exe" >/dev/null && grep -a 'DirectDrawCreate' "$exe" >/dev/null ||
    fail "ombrix.exe does not name ddraw.dll and DirectDrawCreate for loading at run time"
  resources=$(resource_ids "$exe")
  echo "ombrix.exe resources (type/id): $resources"
  # Three icon images (type 3), the icon group 1 (type 14), dialog 101 (type 5).
  [ "$resources" = "3/1 3/2 3/3 5/101 14/1" ] || fail "ombrix.exe resources are '$resources'"
fi

for dll in "$build/bin/BASS.dll" "$build/reported-version/BASS.dll"; do
  if [ ! -f "$dll" ]; then
    fail "$dll was not built"
    continue
  fi
  exports=$(exported_names "$dll")
  [ "$exports" = "$bass_calls" ] || fail "$dll exports '$exports', expected '$bass_calls'"
  resources=$(resource_ids "$dll")
  [ "$resources" = "16/1" ] || fail "$dll resources are '$resources', expected the version alone (16/1)"
  for field in FileVersion ProductVersion; do
    # The resource's strings are UTF-16: the field's name, then its value.
    value=$(strings -n 1 -el "$dll" | grep -A1 -x "$field" | sed -n 2p)
    [ "$value" = "$version" ] || fail "$dll: $field is '$value', expected '$version'"
  done
  for imported in $(imported_dlls "$dll"); do
    case $imported in
      kernel32.dll | msvcrt.dll | winmm.dll | user32.dll) ;;
      # Windows' own, for the decoders linked in: libmpg123's path calls
      # (shlwapi) and the random guard of libssp's checked copies (advapi32).
      shlwapi.dll | advapi32.dll) ;;
      *) fail "$dll imports $imported" ;;
    esac
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all module checks passed"
