#!/usr/bin/env bash
# Plays every file of music corpora through ombrix-capture, as a user would
# with --music: each must end with status 0 within 60 s. Prints one line per
# failing file and a summary with the largest memory (maximum resident set)
# and the longest wall time. Inputs get their Ogg page checksums repaired
# first, as the music fuzzer does, so the damage reaches the decoder.
#
#   fuzz/play_corpus.sh OMBRIX_CAPTURE FOLDER...
#
# Needs the fuzz preset's ombrix_ogg_repair_checksums (fuzz/run.sh builds it)
# and /usr/bin/time.
set -uo pipefail
[ $# -ge 2 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 64; }
root=$(cd "$(dirname "$0")/.." && pwd)
capture=$(realpath "$1")
shift
repair=$root/build/fuzz/bin/ombrix_ogg_repair_checksums
[ -x "$repair" ] || cmake --build "$root/build/fuzz" --target ombrix_ogg_repair_checksums >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=0 failed=0 most_kb=0 longest=0
for file in $(find "$@" -type f | sort); do
  files=$((files + 1))
  "$repair" "$file" "$work/music.ogg" || { failed=$((failed + 1)); continue; }
  (cd "$work" && /usr/bin/time -f "%e %M" -o "$work/time.txt" \
    timeout 60 "$capture" --duration 120 --music "$work/music.ogg" >/dev/null 2>"$work/stderr.txt")
  status=$?
  read -r seconds kb <"$work/time.txt" || { seconds=0; kb=0; }
  [ "$kb" -gt "$most_kb" ] && most_kb=$kb
  longest=$(awk -v a="$longest" -v b="$seconds" 'BEGIN { print (b > a ? b : a) }')
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    echo "FAIL: $file: status $status"
    tail -n 3 "$work/stderr.txt"
  fi
done
echo "played $files files: $failed failed, largest memory $((most_kb / 1024)) MB, longest $longest s"
[ "$failed" -eq 0 ]
