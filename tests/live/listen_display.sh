#!/bin/bash
# `ombrix --listen` on a display of the test's own (Xvfb) with a PulseAudio
# daemon of its own whose default output is a null sink ("desk"): the picture
# stays dark while nothing plays, is lit while pink noise plays into the sink
# and goes dark again when it stops; Escape ends the show with status 0.
# Without a sound server: one line, the show runs dark, status 0.
# Screenshots stay in the work folder for a look.
# Usage: listen_display.sh OMBRIX WORK_DIR
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 OMBRIX WORK_DIR" >&2
  exit 2
fi
ombrix=$(realpath "$1")
work=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
for tool in ffmpeg paplay xdotool import convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
. "$here/private_pulse.sh"
. "$here/../support/own_display.sh"
. "$here/../support/dialog_keys.sh"
player=""
show=""
finish() {
  [ -n "$show" ] && kill "$show" 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null
  stop_private_pulse
}
on_exit finish
start_private_pulse "$work/pulse"
case $? in 0) ;; 77) echo "SKIP: pulseaudio or pactl is missing"; exit 77 ;; *) exit 1 ;; esac
own_display 1280x1024x24 || exit 1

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

ffmpeg -hide_banner -loglevel error -y -f lavfi -i "anoisesrc=d=120:c=pink:a=0.5" -ac 2 -ar 44100 pink.wav || exit 1

panorama=800x564+241+247
region_max() {  # region_max SHOT: the brightest channel value (0-65535) of the panorama
  convert "$1" -crop "$panorama" +repage -format "%[max]" info:
}
# Screenshots until the panorama is lit (above 1/32 of full) or, with
# "dark", black; up to 40 s. The last shot stays as SHOT.
wait_for() {  # wait_for lit|dark SHOT
  local value
  for _ in $(seq 1 80); do
    import -window root "$2"
    value=$(region_max "$2")
    if { [ "$1" = lit ] && [ "$value" -gt 2048 ]; } || { [ "$1" = dark ] && [ "$value" -eq 0 ]; }; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}
# Starts the show, OK in its dialog.
start_show() {  # start_show LOG [VAR=VALUE...]
  local log=$1
  shift
  # As made, so the warning of a first start does not come first.
  env XDG_CONFIG_HOME="$work/config" "$@" "$ombrix" --listen --as-made >"$log" 2>&1 &
  show=$!
  for _ in $(seq 1 120); do
    if xdotool search --onlyvisible --pid "$show" >/dev/null 2>&1; then
      dialog_drawn "$work" || return 1
      xdotool key Return
      return 0
    fi
    sleep 0.5
  done
  return 1
}
end_show() {  # Escape, then up to 30 s for the show to end; sets status
  xdotool key Escape
  for _ in $(seq 1 60); do
    if ! kill -0 "$show" 2>/dev/null; then
      wait "$show"
      status=$?
      show=""
      return
    fi
    sleep 0.5
  done
  status="still running"
}

start_show listen.log
check "the listening show starts" $?
sleep 2
wait_for dark before.png
check "dark while nothing plays" $?
paplay pink.wav &
player=$!
wait_for lit noise.png
check "lit while pink noise plays into the sink" $?
kill "$player"
wait "$player" 2>/dev/null
player=""
wait_for dark after.png
check "dark again once the noise stops" $?
end_show
[ "$status" = 0 ]
check "Escape ends the listening show with status 0" $? "(status $status)"
[ ! -s listen.log ]
check "nothing on stderr" $? "($(cat listen.log))"

start_show noserver.log PULSE_SERVER="unix:$work/no-server"
check "the show starts without a sound server" $?
sleep 2
wait_for dark noserver.png
check "without a server the show runs dark" $?
end_show
[ "$status" = 0 ] && [ "$(grep -c . noserver.log)" -eq 1 ] &&
  grep -q "^ombrix: cannot listen to the desktop's sound (the monitor of the default output): .*; the show runs without music$" noserver.log
check "without a server: one line, status 0" $? "(status $status: $(cat noserver.log))"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
