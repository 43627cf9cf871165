#!/usr/bin/env bash
# Makes the Debian package of the native show from a build's bin/ folder:
#   /usr/bin/ombrix, /usr/bin/ombrix-capture             the executables, stripped
#   /usr/share/ombrix/brumlin121004-skavremix.ogg        the music (found from /usr/bin)
#   /usr/share/applications/ombrix.desktop               the menu entry
#   /usr/share/icons/hicolor/NxN/apps/ombrix.png         the icon, drawn by ombrix-make-icon
#   /usr/share/man/man1/ombrix.1.gz, ombrix-capture.1.gz their --help as man pages (help2man)
#   /usr/share/doc/ombrix/copyright                      the licence
# The package depends on what the executables are linked with (dpkg-shlibdeps).
# Usage: make-deb.sh VERSION BIN_DIR OUTPUT.deb
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 VERSION BIN_DIR OUTPUT.deb" >&2
  exit 2
fi
version=$1
bin=$(realpath "$2")
output=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
music=brumlin121004-skavremix.ogg
icon_sizes=(16 32 48 64 128 256)

for tool in dpkg-deb dpkg-shlibdeps help2man desktop-file-validate strip gzip; do
  command -v "$tool" >/dev/null || { echo "make-deb: $tool is missing (scripts/install-deps.sh --package)" >&2; exit 1; }
done
for file in ombrix ombrix-capture ombrix-make-icon "$music"; do
  [ -f "$bin/$file" ] || { echo "make-deb: $bin/$file is missing" >&2; exit 1; }
done
desktop-file-validate "$here/ombrix.desktop"

umask 022
mkdir -p "$(dirname "$output")"
work=$(mktemp -d "$(dirname "$output")/.deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/debian/ombrix  # where dpkg-shlibdeps expects the package's files
share=$root/usr/share

install -d "$root/DEBIAN" "$root/usr/bin" "$share/ombrix" "$share/applications" "$share/man/man1" "$share/doc/ombrix"
for program in ombrix ombrix-capture; do
  install -m 755 "$bin/$program" "$root/usr/bin/$program"
  strip --strip-unneeded "$root/usr/bin/$program"
done
install -m 644 "$bin/$music" "$share/ombrix/$music"
install -m 644 "$here/ombrix.desktop" "$share/applications/ombrix.desktop"
for size in "${icon_sizes[@]}"; do
  folder=$share/icons/hicolor/${size}x${size}/apps
  install -d "$folder"
  "$bin/ombrix-make-icon" --size "$size" --output "$folder/ombrix.png"
  chmod 644 "$folder/ombrix.png"
done
cat "$here/copyright-header.txt" "$repo/LICENSE" >"$share/doc/ombrix/copyright"
chmod 644 "$share/doc/ombrix/copyright"

man_page() {  # man_page PROGRAM NAME-LINE
  help2man --no-info --section 1 --manual "ombrix" --source "ombrix $version" --name "$2" \
    --include "$here/man-sections.h2m" --output "$work/$1.1" "$bin/$1"
  gzip -9n <"$work/$1.1" >"$share/man/man1/$1.1.gz"
  chmod 644 "$share/man/man1/$1.1.gz"
}
man_page ombrix "an audiovisual show: grey panoramas flickering to a ska track"
man_page ombrix-capture "the ombrix show rendered frame-exactly to PNG frames or a video"

# dpkg-shlibdeps reads the package list of a source tree: a minimal one.
printf 'Source: ombrix\n\nPackage: ombrix\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O debian/ombrix/usr/bin/ombrix debian/ombrix/usr/bin/ombrix-capture |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_kb=$(du -s --apparent-size --block-size=1024 "$root/usr" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: ombrix
Version: $version
Architecture: $(dpkg --print-architecture)
Maintainer: the ombrix developers <ombrix@invalid>
Installed-Size: $installed_kb
Depends: $depends
Section: video
Priority: optional
Description: audiovisual show: grey panoramas flickering to a ska track
 Two very wide grey panoramas scroll through a window while a generated
 ska-style track plays. The music's spectrum sets every frame's brightness,
 and every frame flickers at random between a grey picture and a red one.
 A small settings dialog comes first; in the show Pause switches a frame
 counter on and off and Escape ends it. ombrix-capture renders the show
 frame-exactly to PNG frames or a video.
 .
 Warning: the show flickers red and grey at the frame rate, which may
 trigger seizures in people with photosensitive epilepsy.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$output" >/dev/null
echo "make-deb: wrote $output (depends: $depends)"
