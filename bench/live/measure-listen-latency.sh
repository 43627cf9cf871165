#!/bin/bash
# How late the spectrum follows a live source: starts a PulseAudio daemon of
# its own (a null sink as the desktop's output), plays tone bursts into it
# and runs listen_latency (see listen_latency.cpp) against its monitor.
# Usage: bench/live/measure-listen-latency.sh LISTEN_LATENCY [BURSTS]
#   (LISTEN_LATENCY: build/bench/bench/live/listen_latency after building
#   the `bench` preset's target listen_latency)
set -u
if [ $# -lt 1 ]; then
  sed -n 2,8p "$0"
  exit 2
fi
tool=$(realpath "$1")
work=$(mktemp -d)
. "$(dirname "$(realpath "$0")")/../../tests/live/private_pulse.sh"
trap 'stop_private_pulse; rm -rf "$work"' EXIT
start_private_pulse "$work" || exit 1
"$tool" "${2:-20}"
