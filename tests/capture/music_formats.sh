#!/bin/bash
# ombrix-capture with music of every format the audio library reads, end to
# end: a sine at the centre of spectrum bin 55 of the file's own rate, made
# here with ffmpeg, given with --music (and once as the show's own music
# file) makes bin 55 the loudest of the bins the show reads, exit status 0;
# each damaged file of DAMAGED_FOLDER gives exit status 0 and one line that
# names it and says why. Every run stays under 300 MB and 20 s
# (/usr/bin/time -v).
# Usage: music_formats.sh OMBRIX_CAPTURE DAMAGED_FOLDER
set -u
capture=$(realpath "$1")
damaged=$(realpath "$2")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out" || exit 1
failed=0
max_kb=$((300 * 1024))
max_seconds=20
# The sanitizer build runs the same files for what they do, not for how
# much they take: its shadow memory and checks multiply both.
[ "${MUSIC_FORMATS_LIMITS:-on}" = off ] && max_kb=$((4096 * 1024)) max_seconds=600

# Runs ombrix-capture with the arguments, its exit status in $status, and
# fails when it takes too much memory or time.
run_timed() {
  /usr/bin/time -v -o time.txt "$capture" "$@" >stdout.txt 2>stderr.txt </dev/null
  status=$?
  local kb seconds
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt |
            awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  if [ -z "$kb" ] || [ "$kb" -gt "$max_kb" ] || awk -v s="$seconds" -v m="$max_seconds" 'BEGIN { exit !(s > m) }'; then
    echo "FAIL: $label: ${kb:-?} KB, ${seconds:-?} s"
    failed=1
  fi
  resources="$((kb / 1024)) MB, $seconds s"
}

# The bin among those the show reads (5 10 16 20 55 123 141 161) that is
# loudest in most of the trace's spectrum calls with sound.
loudest_bin() {
  python3 - "$1" <<'PY'
import collections, json, sys
wins = collections.Counter()
for line in open(sys.argv[1]):
    if '"bins"' in line:
        bins = json.loads(line)["bins"]
        if max(bins.values()) > 0.005:
            wins[max(bins, key=lambda k: bins[k])] += 1
print(wins.most_common(1)[0][0] if wins else "none")
PY
}

# name|rate|channels|ffmpeg options|extension
formats=(
  "MP3 44.1 kHz stereo|44100|2|-c:a libmp3lame -b:a 192k|mp3"
  "MP3 22.05 kHz mono|22050|1|-c:a libmp3lame|mp3"
  "MP2 48 kHz|48000|2|-c:a mp2 -b:a 256k|mp2"
  "WAV s16|44100|2|-c:a pcm_s16le|wav"
  "WAV s24 48 kHz|48000|2|-c:a pcm_s24le|wav"
  "WAV f32|44100|2|-c:a pcm_f32le|wav"
  "WAV u8 mono|44100|1|-c:a pcm_u8|wav"
  "AIFF|44100|2|-c:a pcm_s16be|aiff"
  "FLAC 16-bit|44100|2|-c:a flac|flac"
  "FLAC 24-bit 96 kHz|96000|2|-c:a flac -sample_fmt s32|flac"
  "Ogg Opus|48000|2|-c:a libopus -b:a 128k|opus"
  "Ogg Vorbis|44100|2|-c:a libvorbis|ogg"
)
index=0
for entry in "${formats[@]}"; do
  IFS='|' read -r label rate channels options extension <<<"$entry"
  index=$((index + 1))
  file=$out/music-$index.$extension
  frequency=$(awk -v r="$rate" 'BEGIN { printf "%.6f", 55 * r / 2048 }')
  # shellcheck disable=SC2086
  if ! ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$frequency:sample_rate=$rate:duration=4" \
       -ac "$channels" $options "$file"; then
    echo "FAIL: $label: ffmpeg could not make it"
    failed=1
    continue
  fi
  run_timed --duration 150 --from 10 --music "$file" --trace trace.jsonl
  bin=$(loudest_bin trace.jsonl)
  if [ "$status" -ne 0 ] || [ "$bin" != 55 ]; then
    echo "FAIL: $label: status $status, loudest bin $bin"
    cat stderr.txt
    failed=1
  else
    echo "ok: $label: bin 55 ($resources)"
  fi
done

# An MP3 under the show's own music file name, found in the current folder.
label="MP3 as brumlin121004-skavremix.ogg"
cp "$out/music-1.mp3" brumlin121004-skavremix.ogg
run_timed --duration 150 --from 10 --trace trace.jsonl
bin=$(loudest_bin trace.jsonl)
if [ "$status" -ne 0 ] || [ "$bin" != 55 ]; then
  echo "FAIL: $label: status $status, loudest bin $bin"
  failed=1
else
  echo "ok: $label: bin 55 ($resources)"
fi
rm brumlin121004-skavremix.ogg

count=0
for music in "$damaged"/*; do
  count=$((count + 1))
  label=$(basename "$music")
  run_timed --duration 120 --music "$music"
  lines=$(grep -c "^ombrix-capture: music file $music: .*; the show runs without music$" stderr.txt)
  if [ "$status" -ne 0 ] || [ "$lines" -ne 1 ]; then
    echo "FAIL: $label: status $status, $lines reason lines"
    cat stderr.txt
    failed=1
  else
    echo "ok: $label: $(grep '^ombrix-capture: music file' stderr.txt | sed 's/.*: \(.*\); the show.*/\1/') ($resources)"
  fi
done
[ "$count" -gt 0 ] || { echo "FAIL: no files in $damaged"; exit 1; }
exit $failed
