#!/bin/bash
# ombrix-capture --listen against a PulseAudio daemon of the test's own, whose
# default output is a null sink ("desk"): the sources listed, the spectrum
# following tones played into the sink (its bins where and as large as a
# file's), silence read as zeros, a missing server and a missing source said
# in one line with the show running on (status 0), and the server going away
# half-way: the spectrum falls silent and the run ends.
# Usage: listen_capture.sh OMBRIX OMBRIX_CAPTURE WORK_DIR
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 OMBRIX OMBRIX_CAPTURE WORK_DIR" >&2
  exit 2
fi
ombrix=$(realpath "$1")
capture=$(realpath "$2")
work=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")
for tool in ffmpeg paplay python3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
. "$here/private_pulse.sh"
trap stop_private_pulse EXIT
start_private_pulse "$work/pulse"
case $? in 0) ;; 77) echo "SKIP: pulseaudio or pactl is missing"; exit 77 ;; *) exit 1 ;; esac

passed=0
failed=0
check() {  # check NAME STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    echo "ok:   $1"
    passed=$((passed + 1))
  else
    echo "FAIL: $1 ${3:-}"
    failed=$((failed + 1))
  fi
}

# Tones at the centres of bins 55 and 141 (k/2048 of 44.1 kHz), amplitude 0.5:
# a file's spectrum gives such a tone 0.25 in its bin.
# (Both channels written alike: an upmix from mono would lower them by 3 dB.)
tone() {  # tone BIN SECONDS
  local wave="0.5*sin(2*PI*$1*44100/2048*t)"
  echo "aevalsrc=$wave|$wave:s=44100:d=$2"
}
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$(tone 55 2.5)" -f lavfi -i "anullsrc=r=44100:cl=stereo:d=1" \
  -f lavfi -i "$(tone 141 2.5)" -filter_complex "[0][1][2]concat=n=3:v=0:a=1" tones.wav || exit 1
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$(tone 55 30)" long-tone.wav || exit 1

# Starts ombrix-capture --listen with a trace in the background (pid in
# $run); returns once the show reads its spectrum.
start_run() {  # start_run NAME SECONDS [FLAGS...]
  local name=$1 seconds=$2
  shift 2
  rm -f "$name.jsonl"
  "$capture" --listen "$@" --duration "${seconds}s" --trace "$name.jsonl" >"$name.log" 2>&1 &
  run=$!
  for _ in $(seq 1 300); do
    grep -q BASS_ChannelGetData "$name.jsonl" 2>/dev/null && return 0
    kill -0 "$run" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

finish_run() {  # waits up to 60 s; sets status
  for _ in $(seq 1 600); do
    if ! kill -0 "$run" 2>/dev/null; then
      wait "$run"
      status=$?
      return
    fi
    sleep 0.1
  done
  kill "$run"
  wait "$run" 2>/dev/null
  status="still running after 60 s"
}

# The sources, the desktop's marked.
"$ombrix" --listen=help >sources.txt 2>&1
status=$?
[ $status -eq 0 ] && grep -q "desk.monitor .*--listen\]" sources.txt
check "--listen=help lists the null sink's monitor as what the desktop plays" $? "(status $status: $(cat sources.txt))"

# Two tones one after the other, through the source named by its name.
start_run tones 12 --listen=desk.monitor
check "the listening show starts" $?
paplay tones.wav
finish_run
[ "$status" = 0 ]
check "the run ends with status 0" $? "(status $status)"
"$here/spectrum_of_trace.py" tones.jsonl >tones.txt
python3 - tones.txt <<'PY'
import sys
rows = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
low = [i for i, r in enumerate(rows) if r[1] > 0.1 and r[2] < 0.01]
high = [i for i, r in enumerate(rows) if r[2] > 0.1 and r[1] < 0.01]
problems = []
if len(low) < 30: problems.append(f"bin 55 alone lit in {len(low)} readings")
if len(high) < 30: problems.append(f"bin 141 alone lit in {len(high)} readings")
if low and high and max(low) > min(high): problems.append("the tones are read out of order")
if low and not 0.2 < max(rows[i][1] for i in low) < 0.3: problems.append("bin 55 is not near 0.25")
if high and not 0.2 < max(rows[i][2] for i in high) < 0.3: problems.append("bin 141 is not near 0.25")
if rows and rows[0][3] > 1e-4: problems.append(f"the first reading is not silent: {rows[0]}")
if rows and rows[-1][3] > 1e-4: problems.append(f"the last reading is not silent: {rows[-1]}")
if problems: print("; ".join(problems))
sys.exit(1 if problems else 0)
PY
check "the spectrum follows the tones: bin 55, then bin 141, each near 0.25, silence around them" $?

# No such source, and no server: one line, the show runs without music.
"$capture" --listen=nothing.here --duration 1s --trace nosource.jsonl >nosource.log 2>&1
status=$?
[ $status -eq 0 ] && [ "$(grep -vc "no --out given\|ran .* presents" nosource.log)" -eq 1 ] &&
  grep -qx "ombrix-capture: cannot listen to the sound source nothing.here: the sound server has no such source; the show runs without music" nosource.log
check "a missing source is one line and status 0" $? "(status $status: $(cat nosource.log))"
PULSE_SERVER=unix:$work/no-server "$capture" --listen --duration 1s >noserver.log 2>&1
status=$?
[ $status -eq 0 ] && grep -q "^ombrix-capture: cannot listen to the desktop's sound (the monitor of the default output): .*; the show runs without music$" noserver.log
check "no sound server is one line and status 0" $? "(status $status: $(cat noserver.log))"
PULSE_SERVER=unix:$work/no-server "$ombrix" --listen=help >nohelp.log 2>&1
status=$?
[ $status -eq 69 ] && grep -q "^ombrix: no sound server to list the sources of" nohelp.log
check "--listen=help without a server says so, status 69" $? "(status $status: $(cat nohelp.log))"

# The server goes away half-way: the spectrum falls silent, the run ends.
paplay long-tone.wav 2>/dev/null &
player=$!
# (Long enough that the server goes away well before the end, however busy
# the machine: the run keeps to the wall clock.)
start_run stopping 20 --listen=mic
check "the listening show starts again (mic: the server's default source)" $?
for _ in $(seq 1 100); do
  grep -q '"55":0\.[1-9]' stopping.jsonl && break  # the tone has come
  sleep 0.1
done
stop_private_pulse
wait "$player" 2>/dev/null
finish_run
[ "$status" = 0 ] && grep -q "^ombrix-capture: the capture of the default input stopped (.*); the picture goes dark$" stopping.log
check "a server going away is said, and the run ends with status 0" $? "(status $status: $(cat stopping.log))"
"$here/spectrum_of_trace.py" stopping.jsonl >stopping.txt
python3 - stopping.txt <<'PY'
import sys
rows = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
lit = [i for i, r in enumerate(rows) if r[1] > 0.1]
after = rows[max(lit) + 1:] if lit else []
ok = lit and len(after) > 60 and all(r[3] == 0 for r in after)
ok or print(f"{len(lit)} lit readings, {len(after)} after them, largest {max((r[3] for r in after), default=None)}")
sys.exit(0 if ok else 1)
PY
check "after the server went away every reading is zero" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
