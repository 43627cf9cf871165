#!/usr/bin/env bash
# Checks what scripts/package.sh wrote: the Debian package (check_deb.sh),
# then lists each zip and checks it:
#   ombrix-<version>-windows-x86_64.zip and -i686.zip: one folder ombrix/ with
#     ombrix.exe (for that machine), BASS.dll (for that machine), the music and
#     README.txt naming the version, LICENSES.txt;
#   ombrix-<version>-web.zip: one folder ombrix/ with the page (naming the
#     version), the program, the music and LICENSES.txt, and nothing but site
#     files.
# The version is the Debian package's; every name must carry it.
# Usage: check_packages.sh PACKAGES_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
packages=$(realpath "$1")
music=brumlin121004-skavremix.ogg
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

debs=("$packages"/ombrix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not exactly one .deb in $packages"; exit 1; }
version=$(basename "${debs[0]}" | sed 's/^ombrix_\([^_]*\)_.*/\1/')
echo "== ${debs[0]}"
"$here/check_deb.sh" "${debs[0]}" || failures=$((failures + 1))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Files of a zip, one line, sorted; the zip is unpacked into $work/<name>.
unpack() {
  local zip=$1 into=$work/$(basename "$1" .zip)
  mkdir -p "$into"
  (cd "$into" && cmake -E tar xf "$zip") || { fail "$zip does not unpack"; return; }
  (cd "$into" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')
}

# The machine a PE file is built for: x86_64, i686 or what its header says.
pe_machine() {
  python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
machine = struct.unpack_from("<H", data, pe + 4)[0] if data[pe:pe + 4] == b"PE\0\0" else None
print({0x8664: "x86_64", 0x14C: "i686"}.get(machine, "not-a-PE-file"))' "$1"
}

for arch in x86_64 i686; do
  zip=$packages/ombrix-$version-windows-$arch.zip
  echo "== $zip"
  [ -f "$zip" ] || { fail "no $zip"; continue; }
  unzip -l "$zip"
  files=$(unpack "$zip")
  expected="ombrix/BASS.dll ombrix/LICENSES.txt ombrix/README.txt ombrix/$music ombrix/ombrix.exe"
  [ "$files" = "$expected" ] || fail "$(basename "$zip") holds '$files', expected '$expected'"
  folder=$work/$(basename "$zip" .zip)/ombrix
  for module in ombrix.exe BASS.dll; do
    machine=$(pe_machine "$folder/$module")
    [ "$machine" = "$arch" ] || fail "$(basename "$zip"): $module is for $machine"
  done
  head -n 1 "$folder/README.txt" | grep -q "^ombrix $version for Windows" ||
    fail "$(basename "$zip"): README.txt does not begin with 'ombrix $version for Windows'"
done

zip=$packages/ombrix-$version-web.zip
echo "== $zip"
if [ -f "$zip" ]; then
  unzip -l "$zip"
  files=$(unpack "$zip")
  for needed in ombrix/index.html ombrix/ombrix-web.js ombrix/ombrix-web.wasm "ombrix/$music" ombrix/LICENSES.txt; do
    case " $files " in *" $needed "*) ;; *) fail "the web zip lacks $needed" ;; esac
  done
  for file in $files; do
    case "$file" in
      ombrix/*/*) fail "the web zip has a subfolder: $file" ;;
      ombrix/*.html | ombrix/*.css | ombrix/*.js | ombrix/*.mjs | ombrix/*.wasm | ombrix/*.ogg | ombrix/*.png | \
        ombrix/*.svg | ombrix/*.ico | ombrix/*.webmanifest | ombrix/LICENSES.txt) ;;
      *) fail "the web zip holds $file, not a site file" ;;
    esac
  done
  grep -q "version $version<" "$work/$(basename "$zip" .zip)/ombrix/index.html" ||
    fail "the page does not name version $version"
else
  fail "no $zip"
fi

others=$(cd "$packages" && ls | grep -v -x -e "ombrix_${version}_.*\.deb" -e "ombrix-$version-windows-x86_64\.zip" \
  -e "ombrix-$version-windows-i686\.zip" -e "ombrix-$version-web\.zip")
[ -z "$others" ] || fail "$packages also holds: $others"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all packages pass"
