# For tests that drive the show's settings dialog with xdotool. Source this
# file from a bash script.
#
#   dialog_drawn WORK_DIR
#       returns once the show's dialog is drawn on the screen: the screen is
#       not all black and two pictures a second apart agree. Fails after
#       180 s (on a busy machine the show can take minutes to start).
#
# The window appears before the dialog runs, and a key pressed in between is
# lost; on a busy machine that can last seconds. The dialog is drawn by its
# own loop, which takes the keys from then on, so a test presses its keys
# once, after this.

dialog_drawn() {
  local work=$1 end=$((SECONDS + 180))
  import -window root "$work/dialog-before.png" || return 1
  while [ "$SECONDS" -lt "$end" ]; do
    sleep 1
    import -window root "$work/dialog-now.png" || return 1
    if [ "$(convert "$work/dialog-now.png" -format '%[max]' info:)" -gt 0 ] &&
      [ "$(compare -metric AE "$work/dialog-before.png" "$work/dialog-now.png" null: 2>&1)" = 0 ]; then
      return 0
    fi
    mv "$work/dialog-now.png" "$work/dialog-before.png"
  done
  echo "the dialog was not drawn within 180 s" >&2
  return 1
}
