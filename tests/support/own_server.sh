# Helpers for tests that start a server of their own (an X server, a sound
# server) and must keep it, alone, until they end. Source this file from a
# bash script.
#
#   on_exit COMMAND [ARG...]
#       runs the command when the script ends (normal end, exit, or a
#       SIGINT/SIGTERM/SIGHUP, e.g. ctest's timeout), in the reverse order of
#       registration. Scripts that source this file use on_exit instead of
#       their own `trap ... EXIT`.
#   own_server_dir
#       sets own_server_scratch to a private folder for the servers' files
#       (sockets, cookies, logs), made once and removed at the end.
#   own_server_wait SECONDS PID WHAT COMMAND [ARG...]
#       waits until COMMAND succeeds (the server answers). Fails, saying
#       why, when the process PID ends first or SECONDS pass: a server that
#       does not come up is a failure of the test, never retried.
#   own_server_stop PID
#       ends the process PID (TERM, then KILL after 10 s) and reaps it.

own_server_cleanups=()

own_server_run_cleanups() {
  local status=$? i
  trap - EXIT INT TERM HUP
  for ((i = ${#own_server_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${own_server_cleanups[i]}" || true
  done
  own_server_cleanups=()
  return "$status"
}

on_exit() {
  own_server_cleanups+=("$(printf '%q ' "$@")")
}

trap own_server_run_cleanups EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

own_server_scratch=
own_server_dir() {
  [ -n "$own_server_scratch" ] && return 0
  own_server_scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrix-test-servers.XXXXXX") || return 1
  on_exit rm -rf "$own_server_scratch"
}

own_server_wait() {
  local seconds=$1 pid=$2 what=$3 end
  shift 3
  end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: $what ended before it answered" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "FAIL: $what did not answer within ${seconds}s" >&2
      return 1
    fi
    sleep 0.2
  done
}

own_server_stop() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}
