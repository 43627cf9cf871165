#!/usr/bin/env bash
# Runs the Windows build of the show under Wine on a virtual X screen and
# checks what a user sees and the exit status.
#
# Usage:
#   wine_show_test.sh prefix PREFIX
#       makes the Wine prefix the runs share (once; later calls reuse it)
#   wine_show_test.sh SCENARIO PREFIX OUT_DIR EXE_DIR MISMATCHED_DLL_DIR MUSIC_FILE
#       dialog-escape     the settings dialog appears; Escape: status 1
#       show-escape       Enter starts the show and the panorama appears in
#                         its window area (nothing outside); Escape: status 0
#       version-mismatch  with a BASS.dll of another version the message box
#                         "Incorrect BASS.DLL" appears instead of the dialog;
#                         closing it: status 2
#       mp3-music         as show-escape, with the music as MP3 under the music
#                         file's own name (made with ffmpeg): BASS.dll tells
#                         the format by the content and decodes it
#       no-music          without the music file the show window opens and the
#                         show runs, all black (no spectrum, no brightness);
#                         Escape: status 0
# Screenshots land in OUT_DIR/<scenario>-*.png.
#
# Sound: ALSA's default device is the null device, so the audio library plays
# through waveOut as on a computer with a sound card, without needing one.
set -uo pipefail

skip() {
  echo "SKIP: $*"
  exit 77
}

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || skip "wine64 is not installed (Debian package wine64)"
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || { [ -x /usr/lib/wine/wineserver ] && wineserver=/usr/lib/wine/wineserver; }
[ -n "$wineserver" ] || skip "wineserver is not installed (Debian package wine64)"
for tool in Xvfb xdpyinfo xdotool import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (xvfb, x11-utils, xdotool, imagemagick)"
done
# Every run on an X server of its own, kept until the run ends.
source "$(dirname "$0")/../support/own_display.sh"
screen=1280x1024x24
deadline_s=90      # generous: Wine starts slowly on a busy machine
exit_deadline_s=60

absolute() {
  case $1 in
    /*) echo "$1" ;;
    *) echo "$PWD/$1" ;;
  esac
}

use_prefix() {
  export WINEPREFIX=$(absolute "$1")
  export WINEDEBUG=-all
  export HOME=$WINEPREFIX.home
  mkdir -p "$HOME"
  printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"
}

if [ "${1:-}" = prefix ]; then
  use_prefix "$2"
  if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.ombrix-ready" ]; then
    echo "Wine prefix $WINEPREFIX is ready"
    exit 0
  fi
  rm -rf "$WINEPREFIX"
  echo "making the Wine prefix $WINEPREFIX"
  own_display "$screen" || exit 1
  { "$wine" wineboot -i; "$wineserver" -w; } || { echo "FAIL: wineboot did not finish"; exit 1; }
  [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix"; exit 1; }
  touch "$WINEPREFIX/.ombrix-ready"
  exit 0
fi

[ $# -eq 6 ] || { sed -n '2,25p' "$0"; exit 2; }
[ -f "$2/.ombrix-ready" ] || { echo "FAIL: the Wine prefix $2 was not made (run: $0 prefix $2)"; exit 1; }
own_display "$screen" || exit 1

scenario=$1
use_prefix "$2"
# Wine's processes end before the X server does, however the run ends.
on_exit "$wineserver" -k
out_dir=$(absolute "$3")
exe_dir=$(absolute "$4")
mismatched_dir=$(absolute "$5")
music=$(absolute "$6")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run_dir=$out_dir/$scenario
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp "$exe_dir/ombrix.exe" "$run_dir/"
case $scenario in
  version-mismatch) cp "$mismatched_dir/BASS.dll" "$run_dir/" ;;
  *) cp "$exe_dir/BASS.dll" "$run_dir/" ;;
esac
# The lit panorama needs the music; elsewhere it plays along when there is one.
case $scenario in
  no-music) ;;
  show-escape)
    [ -f "$music" ] || { echo "FAIL: no music file $music (build the host target ombrix_music)"; exit 1; }
    cp "$music" "$run_dir/"
    ;;
  mp3-music)
    [ -f "$music" ] || { echo "FAIL: no music file $music (build the host target ombrix_music)"; exit 1; }
    command -v ffmpeg >/dev/null || skip "ffmpeg is not installed"
    ffmpeg -v error -i "$music" -t 40 -c:a libmp3lame -b:a 128k -f mp3 -y "$run_dir/$(basename "$music")" ||
      { echo "FAIL: ffmpeg could not make the MP3"; exit 1; }
    ;;
  *) [ -f "$music" ] && cp "$music" "$run_dir/" ;;
esac

cd "$run_dir"
# Started by Wine's start, which waits for the program and ends with its
# exit status: when a program ends, Wine's server kills what is left of its
# process after a moment, and on a busy machine that can be before the
# process has gone by itself, which the shell would see as status 137.
"$wine" start /wait ombrix.exe &
pid=$!

finish() {
  "$wineserver" -k 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ "$failures" -ne 0 ]; then
    echo "$scenario: $failures check(s) failed; screenshots in $out_dir"
    exit 1
  fi
  echo "$scenario: passed"
  exit 0
}

running() { kill -0 "$pid" 2>/dev/null; }

screenshot() {
  import -window root "$out_dir/$scenario-$1.png"
  echo "$out_dir/$scenario-$1.png"
}

# Prints the id of a visible window of the program of the given kind:
# "dialog" is small and has no title, "show" is 1280 x 1024.
find_window() {
  local kind=$1 id geometry width height
  for id in $(xdotool search --onlyvisible --class ombrix.exe 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')
    width=${geometry%x*}
    height=${geometry#*x}
    [ -n "$width" ] && [ -n "$height" ] || continue
    case $kind in
      dialog)
        [ "$width" -lt 1000 ] && [ "$height" -lt 500 ] && [ -z "$(xdotool getwindowname "$id" 2>/dev/null)" ] &&
          { echo "$id"; return 0; }
        ;;
      show) [ "$width" -eq 1280 ] && [ "$height" -eq 1024 ] && { echo "$id"; return 0; } ;;
    esac
  done
  return 1
}

window_visible() { find_window "$1" >/dev/null; }

# Waits until the command succeeds, the program ends or the deadline passes.
wait_for() {
  local what=$1 end=$((SECONDS + deadline_s))
  shift
  while [ $SECONDS -lt $end ]; do
    "$@" && return 0
    running || { fail "the program ended while waiting for $what"; return 1; }
    sleep 0.5
  done
  fail "no $what within ${deadline_s}s"
  return 1
}

program_ended() { ! running; }

# Presses a key in a window until the program shows the effect (the command
# succeeds) or ends: a key that arrives before the window has the keyboard
# focus is lost, so it is pressed again every few seconds. Without a window
# manager the focus can stay away from Wine's window on a busy machine
# (seen once: the dialog drawn, 90 s of Escape with no effect), so every
# other press is sent to the window itself, which Wine takes as a key.
press_until() {
  local window=$1 key=$2 end=$((SECONDS + deadline_s)) retry to_window=0
  shift 2
  while [ $SECONDS -lt $end ]; do
    if [ $to_window -eq 0 ]; then
      timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
      xdotool key "$key"
    else
      xdotool key --window "$window" "$key"
    fi
    to_window=$((1 - to_window))
    retry=$((SECONDS + 5))
    while [ $SECONDS -lt $retry ]; do
      "$@" && return 0
      running || return 0
      sleep 0.5
    done
  done
  fail "pressing $key showed no effect within ${deadline_s}s"
}

expect_status() {
  local expected=$1 end=$((SECONDS + exit_deadline_s)) status
  while running && [ $SECONDS -lt $end ]; do sleep 0.5; done
  if running; then
    fail "the program did not end within ${exit_deadline_s}s"
    return
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
  echo "exit status $status"
}

# Share of pixels in a rectangle (WxH+X+Y) of a screenshot whose brightest
# channel exceeds 3 %.
lit_share() {
  convert "$1" -crop "$2" +repage -colorspace HSB -channel B -separate +channel -threshold 3% -format '%[fx:mean]' info:
}

# The brightest channel value (0..1) anywhere in a rectangle of a screenshot.
brightest() {
  convert "$1" -crop "$2" +repage -colorspace HSB -channel B -separate +channel -format '%[fx:maxima]' info:
}

panorama_area=800x564+241+247

panorama_lit() {
  local shot
  shot=$(screenshot show)
  awk -v share="$(lit_share "$shot" "$panorama_area")" 'BEGIN { exit !(share >= 0.05) }'
}

case $scenario in
  dialog-escape)
    wait_for "settings dialog" window_visible dialog || finish
    dialog=$(find_window dialog)
    shot=$(screenshot dialog)
    # A light dialog on the black screen, centred.
    awk -v share="$(lit_share "$shot" 400x200+440+412)" 'BEGIN { exit !(share >= 0.05) }' ||
      fail "the dialog is not drawn in the middle of the screen"
    press_until "$dialog" Escape program_ended
    expect_status 1
    ;;
  show-escape | mp3-music)
    wait_for "settings dialog" window_visible dialog || finish
    dialog=$(find_window dialog)
    press_until "$dialog" Return window_visible show
    wait_for "show window" window_visible show || finish
    show=$(find_window show)
    if wait_for "lit panorama" panorama_lit; then
      shot=$out_dir/$scenario-show.png
      # Nothing is drawn above, left of and right of the panorama window.
      for outside in 1280x247+0+0 241x564+0+247 239x564+1041+247; do
        [ "$(brightest "$shot" "$outside")" = 0 ] || fail "pixels lit outside the panorama window in $outside"
      done
    fi
    press_until "$show" Escape program_ended
    expect_status 0
    ;;
  version-mismatch)
    box_visible() { xdotool search --onlyvisible --name '^Incorrect BASS\.DLL$' >/dev/null 2>&1; }
    if wait_for "message box 'Incorrect BASS.DLL'" box_visible; then
      screenshot message-box >/dev/null
      find_window dialog >/dev/null && fail "the settings dialog is open beside the message box"
      press_until "$(xdotool search --onlyvisible --name '^Incorrect BASS\.DLL$' | head -n 1)" Return program_ended
    fi
    expect_status 2
    ;;
  no-music)
    wait_for "settings dialog" window_visible dialog || finish
    dialog=$(find_window dialog)
    press_until "$dialog" Return window_visible show
    wait_for "show window" window_visible show || finish
    show=$(find_window show)
    # Let the frame loop run a while; it must keep going without the music.
    sleep 3
    running || fail "the show ended by itself without the music"
    # No stream, no spectrum, no brightness: every frame is black.
    [ "$(brightest "$(screenshot show)" 1280x1024+0+0)" = 0 ] || fail "pixels lit without the music"
    press_until "$show" Escape program_ended
    expect_status 0
    ;;
  *)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac
finish
