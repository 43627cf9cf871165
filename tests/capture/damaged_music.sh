#!/bin/bash
# Every damaged music file (the fuzzers' regression inputs) gives a show that
# runs its 120 frames to exit status 0, silent, with one stderr line that names
# the file and says why. In the sanitizer build this also runs the decoder's
# checks under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: damaged_music.sh OMBRIX_CAPTURE MUSIC_FOLDER
set -u
capture=$(realpath "$1")
folder=$(realpath "$2")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out" || exit 1
failed=0
count=0
for music in "$folder"/*; do
  count=$((count + 1))
  "$capture" --duration 120 --music "$music" >stdout.txt 2>stderr.txt </dev/null
  status=$?
  lines=$(grep -c "^ombrix-capture: music file $music: .*; the show runs without music$" stderr.txt)
  if [ "$status" -ne 0 ] || [ "$lines" -ne 1 ]; then
    echo "FAIL: $(basename "$music"): status $status, $lines reason lines"
    cat stderr.txt
    failed=1
  else
    echo "ok: $(basename "$music"): $(grep '^ombrix-capture: music file' stderr.txt | sed 's/.*: \(.*\); the show.*/\1/')"
  fi
done
[ "$count" -gt 0 ] || { echo "FAIL: no files in $folder"; exit 1; }
exit $failed
