# Sourced by the live tests: a PulseAudio daemon of their own, in a private
# runtime folder with an anonymous socket and a null sink "desk" as the
# desktop's output (so its monitor is what the desktop plays).
#   start_private_pulse DIR   starts it, exports XDG_RUNTIME_DIR, PULSE_SERVER
#                             and PULSE_RUNTIME_PATH, waits until it answers;
#                             returns 77 when pulseaudio or pactl is missing
#   stop_private_pulse        ends it (call it from an EXIT trap)
pulse_pid=""

start_private_pulse() {
  local dir=$1
  command -v pulseaudio >/dev/null && command -v pactl >/dev/null || return 77
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  export XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime/pulse HOME=$dir/home
  export PULSE_SERVER=unix:$dir/runtime/native
  # No config of the machine's (-n), stays up while idle, no autospawned copy.
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" \
    -L "module-null-sink sink_name=desk" >"$dir/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  local waited
  for waited in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink desk >/dev/null 2>&1
      return 0
    fi
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "the private PulseAudio daemon did not answer; its log:" >&2
  tail -20 "$dir/pulseaudio.log" >&2
  return 1
}

stop_private_pulse() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null
    wait "$pulse_pid" 2>/dev/null
    pulse_pid=""
  fi
}
