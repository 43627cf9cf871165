# For tests that drive the show's settings dialog with xdotool on an X
# server without a window manager. Source this file from a bash script.
#
#   dialog_takes_keys WORK_DIR
#       returns once the dialog on the screen takes keys, with its focus
#       where it was; fails after 60 s.
#
# A key pressed before the show has the keyboard focus is lost: the focus
# comes a moment after the window appears, and on a busy machine that moment
# can be seconds. So Tab, which only moves the dialog's focus rectangle, is
# pressed until the dialog's picture changes, then Shift+Tab until it is as
# before. The keys a test is about are then pressed once.

dialog_same_picture() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

dialog_takes_keys() {
  local work=$1 end=$((SECONDS + 60)) moved=0
  # The dialog as drawn: two pictures a second apart agree.
  import -window root "$work/keys-before.png" || return 1
  while sleep 1 && import -window root "$work/keys-now.png" &&
    ! dialog_same_picture "$work/keys-before.png" "$work/keys-now.png"; do
    mv "$work/keys-now.png" "$work/keys-before.png"
    [ "$SECONDS" -lt "$end" ] || { echo "the dialog's picture did not settle within 60 s" >&2; return 1; }
  done
  while [ "$SECONDS" -lt "$end" ]; do
    if [ "$moved" -eq 0 ]; then
      xdotool key Tab
    fi
    sleep 1
    import -window root "$work/keys-now.png" || return 1
    if [ "$moved" -eq 0 ]; then
      dialog_same_picture "$work/keys-before.png" "$work/keys-now.png" || moved=1
      continue
    fi
    # The rectangle has moved: back, one stop at a time, to where it was
    # (and stays there: no key is still on its way).
    if dialog_same_picture "$work/keys-before.png" "$work/keys-now.png"; then
      sleep 1
      import -window root "$work/keys-now.png" || return 1
      dialog_same_picture "$work/keys-before.png" "$work/keys-now.png" && return 0
      continue
    fi
    xdotool key shift+Tab
  done
  echo "the dialog took no keys within 60 s" >&2
  return 1
}
