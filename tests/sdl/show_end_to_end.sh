#!/bin/bash
# Runs the real show under Xvfb, drives it with xdotool and checks its
# screenshots. On a 1280 x 1024 screen: the settings dialog, Escape in the
# dialog, the full-screen show with its picture and frame counter, the
# windowed show, and 16-bit surfaces. On a wide 1920 x 1080 screen: the
# full-screen frame scaled to the screen's height between black bars.
# Screenshots stay in the work folder for a look.
# Usage: show_end_to_end.sh OMBRIX_BINARY BIN_DIR WORK_DIR [standard|wide]
set -u

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 OMBRIX_BINARY BIN_DIR WORK_DIR [standard|wide]" >&2
  exit 2
fi
ombrix=$(realpath "$1")
bin_dir=$2
work=$3
screen=${4:-standard}
case "$screen" in
  standard) screen_size=1280x1024 ;;
  wide) screen_size=1920x1080 ;;
  *) echo "$0: unknown screen $screen" >&2; exit 2 ;;
esac
music=brumlin121004-skavremix.ogg

mkdir -p "$work"
rm -f "$work"/*.png "$work"/*.log
# The picture follows the music: without it every frame is black. The
# show's own track is used when it has been built, else a noise track.
if [ -f "$bin_dir/$music" ]; then
  ln -sf "$(realpath "$bin_dir/$music")" "$work/$music"
elif command -v ffmpeg >/dev/null; then
  rm -f "$work/$music"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "anoisesrc=d=120:c=pink:a=0.5" -ac 2 -ar 44100 \
    -c:a libvorbis "$work/$music" || exit 1
else
  echo "SKIP: no music file and no ffmpeg to make one"
  exit 77
fi

# An X server of this test's own, for every start of the show.
support=$(dirname "$0")/../support
source "$support/own_display.sh"
source "$support/dialog_keys.sh"
own_display "${screen_size}x24" || exit 1

cd "$work" || exit 1
work=$PWD
passed=0
failed=0
pid=""

check() {  # check NAME CONDITION-STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    echo "ok:   $1"
    passed=$((passed + 1))
  else
    echo "FAIL: $1 ${3:-}"
    failed=$((failed + 1))
  fi
}

# Brightest channel value (0-65535) in a region WxH+X+Y of a screenshot.
region_max() {
  convert "$1" -crop "$2" +repage -format "%[max]" info:
}

shoot() {
  import -window root "$1"
}

# The show's own flags for start_show: as made, which skips the warning
# (the warning's own runs clear it).
show_flags=(--as-made)

# Starts the show; returns once its first window (the warning or the dialog) is drawn (and takes keys).
start_show() {  # start_show LOG [VAR=VALUE...]
  local log=$1
  shift
  env XDG_CONFIG_HOME="$work/config-unused" "$@" OMBRIX_SDL_STATS=1 "$ombrix" "${show_flags[@]}" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 60); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      dialog_drawn "$work"
      return
    fi
    sleep 0.5
  done
  return 1
}

# Waits up to 20 s for the show to end; sets status to its exit status.
wait_exit() {
  for _ in $(seq 1 40); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.5
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status="still running"
}

# Waits up to 120 s for the show's visible window to have the size WxH (the
# dialog's window goes, the show's comes); sets window and geometry.
wait_for_window() {  # wait_for_window WxH
  local end=$((SECONDS + 120))
  while :; do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null)
    echo "$geometry" | grep -q "Geometry: $1\$" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.5
  done
}

# Takes screenshots until the region holds light (above 1/32 of full), up to 40 s.
wait_for_light() {  # wait_for_light SHOT REGION
  for _ in $(seq 1 40); do
    shoot "$1"
    if [ "$(region_max "$1" "$2")" -gt 2048 ]; then
      return 0
    fi
    sleep 1
  done
  return 1
}

panorama=800x564+241+247

if [ "$screen" = wide ]; then
  # 1280 x 1024 scaled by 1080/1024 to 1350 x 1080, 285 columns of black each side.
  start_show wide.log
  check "dialog appears on the wide screen" $?
  xdotool key Return
  wait_for_window 1920x1080
  check "full-screen window covers the wide screen" $? "$geometry"
  wait_for_light wide.png 700x500+600+320
  check "scaled panorama lies in the middle" $?
  [ "$(region_max wide.png 280x1080+0+0)" -eq 0 ] && [ "$(region_max wide.png 280x1080+1640+0)" -eq 0 ] \
    && [ "$(region_max wide.png 1920x250+0+0)" -eq 0 ]
  check "bars and border stay black" $?
  xdotool key Escape
  wait_exit
  [ "$status" = "0" ]
  check "Escape ends the show with status 0" $? "(status $status)"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# The photosensitivity warning before the first start (a fresh configuration
# folder): its title, Enter picks watching gently, which is remembered; then
# the dialog. Later starts and --gentle/--as-made go straight to the dialog.
window_title() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 | xargs -r xdotool getwindowname
}
window_geometry() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 | xargs -r xdotool getwindowgeometry
}
# Waits up to 60 s (the show decodes its pictures first) for the settings
# dialog, 660 x 180 on this screen; sets geometry.
wait_for_dialog() {
  for _ in $(seq 1 120); do
    geometry=$(window_geometry)
    echo "$geometry" | grep -q "Geometry: 660x180" && [ "$(window_title)" != "$warning_title" ] && return 0
    sleep 0.5
  done
  return 1
}
warning_title="ombrix — photosensitivity warning"
config=$work/config
rm -rf "$config" "$work/config-unused"
show_flags=()
start_show warning.log XDG_CONFIG_HOME="$config"
check "the first start opens the warning" $?
title=$(window_title)
[ "$title" = "$warning_title" ]
check "the first window is titled \"$warning_title\"" $? "(\"$title\")"
shoot warning.png
[ "$(convert warning.png -gravity center -crop 1x1+0+0 -format '%[hex:u.p{0,0}]' info:)" = "D4D0C8" ]
check "the warning has the dialog's grey face" $?
xdotool key Return
wait_for_dialog
check "Enter in the warning leads to the settings dialog" $? "$geometry"
[ "$(cat "$config/ombrix/viewing-choice" 2>/dev/null)" = "gentle" ]
check "watching gently is remembered" $?
xdotool key Escape
wait_exit
[ "$status" = "1" ]
check "Escape in the dialog after the warning ends with status 1" $? "(status $status)"

start_show again.log XDG_CONFIG_HOME="$config"
check "the second start opens a window" $?
title=$(window_title)
[ "$title" != "$warning_title" ] && wait_for_dialog
check "the second start goes straight to the dialog" $? "($title, $geometry)"
xdotool key Escape
wait_exit

for flag in --as-made --gentle; do
  rm -rf "$config"
  show_flags=("$flag")
  start_show "flag$flag.log" XDG_CONFIG_HOME="$config"
  check "$flag opens a window" $?
  [ "$(window_title)" != "$warning_title" ] && wait_for_dialog
  check "$flag goes straight to the dialog" $? "$geometry"
  xdotool key Escape
  wait_exit
  [ ! -e "$config/ombrix/viewing-choice" ]
  check "$flag leaves nothing remembered" $?
done

# A click on "Watch as made (flashing)" picks it; Escape in the warning leaves.
show_flags=()
rm -rf "$config"
start_show click.log XDG_CONFIG_HOME="$config"
eval "$(window_geometry | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/left=\1 top=\2/p;s/.*Geometry: \([0-9]*\)x\([0-9]*\).*/width=\1 height=\2/p')"
# The button ends 13 pixels in from the right (margin and frame) and 12 up, at the window's scale (2 here).
xdotool mousemove $((left + width - 40)) $((top + height - 40)) click 1
wait_for_dialog && [ "$(cat "$config/ombrix/viewing-choice" 2>/dev/null)" = "as-made" ]
check "a click on watching as made picks it and the dialog follows" $?
xdotool key Escape
wait_exit
rm -rf "$config"
start_show leave.log XDG_CONFIG_HOME="$config"
xdotool key Escape
wait_exit
[ "$status" = "1" ] && [ ! -e "$config/ombrix/viewing-choice" ]
check "Escape in the warning ends with status 1 and remembers nothing" $? "(status $status)"
show_flags=(--as-made)

# The dialog, then Escape: status 1, nothing left behind.
start_show dialog.log
check "dialog window appears" $?
shoot dialog.png
geometry=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 | xargs -r xdotool getwindowgeometry)
echo "$geometry" | grep -q "Geometry: 660x180"
check "dialog has its size (171 x 38 dialog units, scale 3: about half the screen wide)" $? "$geometry"
# Face grey between the credit line and OK, a blue caption bar on top, black
# text in the credit line (the dialog is centred: 310,422 on this screen).
[ "$(convert dialog.png -crop 1x1+340+533 -format '%[hex:u.p{0,0}]' info:)" = "D4D0C8" ]
check "dialog face is grey" $?
[ "$(convert dialog.png -crop 1x1+325+434 -format '%[fx:u.b>u.r+0.25]' info:)" = "1" ]
check "caption bar is blue" $?
[ "$(convert dialog.png -crop 570x24+355+494 +repage -format '%[min]' info:)" -eq 0 ]
check "credit line is drawn" $?
xdotool key Escape
wait_exit
[ "$status" = "1" ]
check "Escape in the dialog ends with status 1" $? "(status $status)"

# Full screen: Enter, the picture, the counter, Escape.
start_show fullscreen.log
check "dialog appears again" $?
xdotool key Return
wait_for_light fullscreen.png "$panorama"
check "full-screen show draws the panorama" $?
[ "$(region_max fullscreen.png 1280x240+0+0)" -eq 0 ] && [ "$(region_max fullscreen.png 240x1024+0+0)" -eq 0 ] \
  && [ "$(region_max fullscreen.png 239x564+1041+247)" -eq 0 ]
check "outside the panorama window stays black" $?
xdotool key Pause
wait_for_light counter.png 1280x30+0+969
check "Pause shows the frame counter in rows 969-998" $?
xdotool key Escape
wait_exit
[ "$status" = "0" ]
check "Escape ends the show with status 0" $? "(status $status)"
xdotool search --pid "$pid" >/dev/null 2>&1
[ $? -ne 0 ]
check "no window is left behind" $?
grep "frames per second" fullscreen.log

# Windowed: untick fullscreen (enabled by the test switch; focus starts on it).
start_show windowed.log OMBRIX_SDL_ENABLE_FULLSCREEN_BOX=1
check "dialog appears for the windowed run" $?
xdotool key space
sleep 0.5
xdotool key Return
wait_for_window 1280x1024
check "windowed show has a 1280 x 1024 client area" $? "$geometry"
wait_for_light windowed.png "$panorama"
check "windowed show draws the panorama" $?
# Half the size: the frame follows the client area (which starts at 4,23).
# The window found first can be gone by now (the show's window replaces an
# earlier one of the same size): the one that shows the panorama is taken.
wait_for_window 1280x1024
xdotool windowsize "$window" 640 512
wait_for_window 640x512
check "the window takes the new size" $? "$geometry"
# The show draws its next frames at half size: up to 40 s (a slow show
# draws a frame a second) for the panorama in the small window and nothing
# beyond it.
half_size_drawn() {
  [ "$(region_max resized.png 380x270+134+158)" -gt 2048 ] && [ "$(region_max resized.png 500x400+700+300)" -eq 0 ]
}
for _ in $(seq 1 40); do
  shoot resized.png
  half_size_drawn && break
  sleep 1
done
[ "$(region_max resized.png 380x270+134+158)" -gt 2048 ]
check "resized window shows the panorama at half size" $?
[ "$(region_max resized.png 500x400+700+300)" -eq 0 ]
check "nothing is drawn beyond the resized window" $?
xdotool key Escape
wait_exit
[ "$status" = "0" ]
check "Escape ends the windowed show with status 0" $? "(status $status)"

# 16-bit surfaces: the 5-6-5 converter's frames reach the screen.
start_show depth16.log OMBRIX_SDL_DEPTH=16
check "dialog appears for the 16-bit run" $?
xdotool key Return
wait_for_light depth16.png "$panorama"
check "16-bit show draws the panorama" $?
[ "$(region_max depth16.png 1280x240+0+0)" -eq 0 ]
check "16-bit show keeps the border black" $?
xdotool key Escape
wait_exit
[ "$status" = "0" ]
check "Escape ends the 16-bit show with status 0" $? "(status $status)"
grep "frames per second" depth16.log

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
