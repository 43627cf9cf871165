# An X server of the test's own: source this file from a bash script, then
#
#   own_display [WIDTHxHEIGHTxDEPTH]      (default 1280x1024x24)
#
# starts an Xvfb, waits until it answers and exports DISPLAY and XAUTHORITY
# for it; the server lives until the script ends (tests/support/own_server.sh:
# on_exit). Fails, with Xvfb's own words, when the server does not come up.
#
# Why not xvfb-run -a: its server resets whenever its last client hangs up,
# and a client that is connecting at that moment (the show starting while an
# xdotool poll ends) is cut off and reports that no display is available.
# This server never resets (-noreset). It picks a display number that no
# other server holds and takes it in one step (-displayfd: the server
# reports the number once it accepts clients), so tests started at the same
# moment each get their own. It listens on the local socket only, and only
# clients with this run's cookie may connect.

# shellcheck source=own_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/own_server.sh"

own_display_count=0

own_display() {
  local screen=${1:-1280x1024x24} dir cookie number pid tool
  for tool in Xvfb xauth xdpyinfo mcookie; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is not installed (scripts/install-deps.sh --all)" >&2; return 1; }
  done
  own_server_dir || return 1
  dir=$own_server_scratch/x$((++own_display_count))
  mkdir "$dir" || return 1
  touch "$dir/server" "$dir/client"
  cookie=$(mcookie)
  # The server takes every cookie of its file, whatever display it names.
  XAUTHORITY=$dir/server xauth -q add :0 . "$cookie" || return 1
  mkfifo "$dir/number" || return 1
  Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$dir/server" -screen 0 "$screen" \
    3>"$dir/number" 2>"$dir/log" &
  pid=$!
  on_exit own_server_stop "$pid"
  # The server writes its number when it accepts clients, or closes the pipe
  # when it gives up; 60 s covers a slow start on a busy machine.
  read -r -t 60 number <"$dir/number"
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "FAIL: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    return 1
  fi
  export DISPLAY=:$number XAUTHORITY=$dir/client
  xauth -q add "$DISPLAY" . "$cookie" || return 1
  own_server_wait 30 "$pid" "Xvfb on $DISPLAY" xdpyinfo || { cat "$dir/log" >&2; return 1; }
  echo "own X server on $DISPLAY ($screen)"
}
