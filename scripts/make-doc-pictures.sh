#!/usr/bin/env bash
# Makes the README's pictures from their documented commands, or checks them.
#
# Usage: scripts/make-doc-pictures.sh [--check] [BUILD_DIR]
#   BUILD_DIR  a native build with ombrix-capture, the music and the generated
#              pictures (default: build/release; `cmake --build --preset
#              release --target ombrix-capture ombrix_music`)
#   --check    make the still frame again and compare it with
#              docs/capture-example.png pixel for pixel (exit 1 if they
#              differ), and check that the README and docs/capture-example.md
#              show its command; writes nothing
#
# Writes docs/capture-example.png (the still frame), docs/panorama-a.png and
# docs/panorama-b.png (the two panoramas, each cut into four pieces, scaled
# to 1000 pixels wide and stacked; the night scene at twice its sample
# values, as the show shows it at full grey gain), docs/gentle-frames.png
# (twelve frames of --gentle a second apart from 50 s in, the show window
# cut out and scaled to 320 pixels wide, four a row), and prints the size of the
# four-second example video, which the docs mention but do not keep.
# Needs ImageMagick (convert, compare, montage); the video needs ffmpeg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
case "${1:-}" in -h|--help) sed -n 2,20p "$0"; exit 0 ;; esac
build=$(cd "${1:-$root/build/release}" && pwd)
bin=$build/bin

# The documented commands, run from the folder with the music. The README and
# docs/capture-example.md show them with "--out frames" and "--out example.mp4".
still_args=(--brighter --press pause@17000 --from 18006 --duration 1)
still_frame=frame-018006.png
video_args=(--brighter --press pause@17000 --from 18000 --duration 4s)
gentle_args=(--gentle --from 3000 --duration 12s)

for tool in convert compare montage; do
  command -v "$tool" >/dev/null || { echo "make-doc-pictures: $tool is missing (Debian: imagemagick)" >&2; exit 2; }
done
[ -x "$bin/ombrix-capture" ] || { echo "make-doc-pictures: $bin/ombrix-capture is not built" >&2; exit 2; }
[ -f "$bin/brumlin121004-skavremix.ogg" ] || { echo "make-doc-pictures: the music is not built in $bin" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "make-doc-pictures: the still frame: ./ombrix-capture ${still_args[*]} --out frames"
(cd "$bin" && ./ombrix-capture "${still_args[@]}" --out "$work/frames" >/dev/null 2>&1)

if $check; then
  status=0
  documented="./ombrix-capture ${still_args[*]} --out frames"
  for page in README.md docs/capture-example.md; do
    if ! grep -qF -- "$documented" "$root/$page"; then
      echo "make-doc-pictures: $page does not show the still frame's command: $documented" >&2
      status=1
    fi
  done
  differing=$(compare -metric AE "$work/frames/$still_frame" "$root/docs/capture-example.png" null: 2>&1 || true)
  if [ "$differing" != 0 ]; then
    echo "make-doc-pictures: docs/capture-example.png differs from what its command makes ($differing pixels);" \
         "run scripts/make-doc-pictures.sh to make it again" >&2
    status=1
  else
    echo "make-doc-pictures: docs/capture-example.png is what its command makes"
  fi
  exit $status
fi

# A picture is replaced only where its pixels changed, so the PNG files'
# bytes stay put when the pictures do.
place() {
  if [ -f "$2" ] && [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; then
    echo "make-doc-pictures: ${2#$root/} unchanged"
  else
    cp "$1" "$2"
    echo "make-doc-pictures: ${2#$root/} written"
  fi
}

place "$work/frames/$still_frame" "$root/docs/capture-example.png"

generated=$(sed -n 's/^OMBRIX_GENERATED_IMAGES_DIR:PATH=//p' "$build/CMakeCache.txt")
[ -f "$generated/image-a.pcx" ] || { echo "make-doc-pictures: no generated pictures in '$generated'" >&2; exit 2; }
echo "make-doc-pictures: the panoramas"
convert "$generated/image-a.pcx" -crop 4x1@ +repage -resize 1000x -append -colorspace Gray \
  -define png:exclude-chunks=date,time "$work/panorama-a.png"
convert "$generated/image-b.pcx" -evaluate multiply 2 -crop 4x1@ +repage -resize 1000x -append -colorspace Gray \
  -define png:exclude-chunks=date,time "$work/panorama-b.png"
place "$work/panorama-a.png" "$root/docs/panorama-a.png"
place "$work/panorama-b.png" "$root/docs/panorama-b.png"

echo "make-doc-pictures: the gentle frames: ./ombrix-capture ${gentle_args[*]} --out frames"
(cd "$bin" && ./ombrix-capture "${gentle_args[@]}" --out "$work/gentle" >/dev/null 2>&1)
gentle_frames=()
for second in $(seq 0 11); do
  gentle_frames+=("$work/gentle/$(printf 'frame-%06d.png' $((3000 + 60 * second)))")
done
montage "${gentle_frames[@]}" -crop 800x564+241+247 -resize 320x -tile 4x3 -geometry +3+3 -background '#222' \
  -depth 8 -define png:exclude-chunks=date,time "$work/gentle-frames.png"
place "$work/gentle-frames.png" "$root/docs/gentle-frames.png"

if command -v ffmpeg >/dev/null; then
  echo "make-doc-pictures: the example video: ./ombrix-capture ${video_args[*]} --out example.mp4"
  (cd "$bin" && ./ombrix-capture "${video_args[@]}" --out "$work/example.mp4" >/dev/null 2>&1)
  echo "make-doc-pictures: example.mp4 is $(du -k "$work/example.mp4" | cut -f1) kB (the docs say how big)"
fi
echo "make-doc-pictures: done"
