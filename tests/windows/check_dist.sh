#!/usr/bin/env bash
# Builds the dist zip of a Windows build and checks what a user unpacks: one
# folder with the program, the library, the music, the readme (which
# names the version) and the licences, the same files as the build made.
# Usage: check_dist.sh BUILD_DIR ARCH VERSION
set -uo pipefail
build=$1
arch=$2
version=$3
cmake=${CMAKE:-cmake}
zip=$build/ombrix-$version-windows-$arch.zip

"$cmake" --build "$build" -j2 --target dist || { echo "FAIL: the dist target did not build"; exit 1; }
[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip") || { echo "FAIL: $zip does not unpack"; exit 1; }
listing=$(cd "$work" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
expected="ombrix/BASS.dll ombrix/LICENSES.txt ombrix/README.txt ombrix/brumlin121004-skavremix.ogg ombrix/ombrix.exe "
failures=0
if [ "$listing" != "$expected" ]; then
  echo "FAIL: the zip holds '$listing', expected '$expected'"
  failures=1
fi
for file in ombrix.exe BASS.dll brumlin121004-skavremix.ogg; do
  cmp -s "$work/ombrix/$file" "$build/bin/$file" || { echo "FAIL: ombrix/$file differs from bin/$file"; failures=1; }
done
grep -q "^libmpg123"$'\r'"\$" "$work/ombrix/LICENSES.txt" && grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$work/ombrix/LICENSES.txt" ||
  { echo "FAIL: LICENSES.txt lacks libmpg123's licence (in Windows lines)"; failures=1; }
head -n 1 "$work/ombrix/README.txt" | grep -q "^ombrix $version for Windows"$'\r'"\$" ||
  { echo "FAIL: README.txt does not begin with 'ombrix $version for Windows' in a Windows line"; failures=1; }
[ "$failures" -eq 0 ] && echo "the zip holds: $listing"
exit "$failures"
