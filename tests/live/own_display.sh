# Sourced by the live tests: an Xvfb display of their own. Xvfb picks a free
# display number itself (-displayfd: no race with other tests for a number),
# listens on no TCP port, and admits only clients with the cookie written
# into a private authority file; -noreset keeps it up between clients.
#   start_own_display DIR [WxH]  exports DISPLAY and XAUTHORITY, waits until
#                                xdpyinfo answers; 77 when Xvfb is missing
#   stop_own_display             ends it (call it from an EXIT trap)
display_pid=""

start_own_display() {
  local dir=$1 size=${2:-1280x1024}
  command -v Xvfb >/dev/null && command -v xauth >/dev/null && command -v xdpyinfo >/dev/null || return 77
  mkdir -p "$dir"
  local cookie
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  export XAUTHORITY=$dir/Xauthority
  : >"$XAUTHORITY"
  chmod 600 "$XAUTHORITY"
  # The server takes every cookie of the file, whatever display it names.
  xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$XAUTHORITY" -screen 0 "${size}x24" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  display_pid=$!
  local number="" waited
  for waited in $(seq 1 150); do
    number=$(head -1 "$dir/display" 2>/dev/null)
    [ -n "$number" ] && break
    kill -0 "$display_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$number" ]; then
    echo "Xvfb did not start; its log:" >&2
    tail -5 "$dir/xvfb.log" >&2
    return 1
  fi
  xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=:$number
  for waited in $(seq 1 150); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "display :$number does not answer" >&2
  return 1
}

stop_own_display() {
  if [ -n "$display_pid" ]; then
    kill "$display_pid" 2>/dev/null
    wait "$display_pid" 2>/dev/null
    display_pid=""
  fi
}
