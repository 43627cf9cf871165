#!/usr/bin/env bash
# Installs what it needs, builds and writes the release files into
# build/packages/ (the version is the project's, from CMakeLists.txt):
#   ombrix_<version>_<arch>.deb          the native show and ombrix-capture for
#                                        Debian, with menu entry, icon and man pages
#   ombrix-<version>-windows-x86_64.zip  ombrix.exe, BASS.dll, the music, a readme
#   ombrix-<version>-windows-i686.zip    the same for 32-bit Windows
#   ombrix-<version>-web.zip             the web page's site folder, for a host
# Builds: release (native; also the pictures and the music of the others),
# windows-x64, windows-x86, web. A build that is up to date is only packed:
# after scripts/test.sh, whose release tests make the release and both
# Windows builds in these presets' folders, only the web build is made here.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
out=build/packages

scripts/install-deps.sh --package
# Man pages and the package's file times from the last commit, so that the
# same tree packs the same way.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

echo "== native build and the Debian package"
if [ -f build/release/CMakeCache.txt ]; then
  cmake --preset release
else
  cmake --preset release -DOMBRIX_TESTS=OFF
fi
cmake --build --preset release -j"$jobs" --target deb ombrix_embedded_images ombrix_music
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)

for preset in windows-x64 windows-x86; do
  echo "== $preset build and its zip"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs" --target dist
done

echo "== web build"
# bin/ is the site: emptied first, so that nothing an earlier build of
# another tree left there (a file the page no longer has) goes into the zip.
rm -rf build/web/bin
cmake --preset web
cmake --build --preset web -j"$jobs"

rm -rf "$out"
mkdir -p "$out"
cp build/release/ombrix_"$version"_*.deb "$out/"
cp build/windows-x64/ombrix-"$version"-windows-x86_64.zip build/windows-x86/ombrix-"$version"-windows-i686.zip "$out/"
packaging/web/make-site-zip.sh build/web/bin "$out/ombrix-$version-web.zip"
echo "== in $out:"
ls -l "$out"
