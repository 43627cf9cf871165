#!/usr/bin/env bash
# Captures a fixed set of frames and traces with one build's ombrix-capture and
# compares them byte for byte with a reference set, or writes the reference.
# For checking that a change leaves the show's frames as they were.
#
# Usage: scripts/compare-captures.sh [--write] BIN_DIR REFERENCE_DIR
#   BIN_DIR        a native build's bin/ (ombrix-capture and the music)
#   REFERENCE_DIR  where the reference set is (or, with --write, goes)
#   --write        make the reference set instead of comparing with it
# Exit status: 0 identical, 1 something differs, 2 usage.
set -euo pipefail
write=false
if [ "${1:-}" = --write ]; then write=true; shift; fi
case "${1:-}" in -h|--help) sed -n 2,10p "$0"; exit 0 ;; esac
[ $# -eq 2 ] || { sed -n 6,10p "$0" >&2; exit 2; }
bin=$(cd "$1" && pwd)
ref=$2
[ -x "$bin/ombrix-capture" ] || { echo "compare-captures: no ombrix-capture in $bin" >&2; exit 2; }

# name: arguments (each runs from BIN_DIR, so the show finds its own music)
cases=(
  "full32: --depth 32 --from 18000 --duration 24"
  "full24: --depth 24 --from 12000 --duration 12"
  "full16: --depth 16 --from 3000 --duration 12"
  "full15: --depth 15 --from 24000 --duration 12"
  "window: --windowed --client-size 640x512 --from 9000 --duration 12"
  "counter: --brighter --press pause@17000 --from 18006 --duration 6"
  "start: --duration 8"
  "wrap: --clock-start 4294960000 --from 400 --duration 12"
  "gentle32: --gentle --from 3000 --duration 12"
  "gentle24: --gentle --depth 24 --from 6000 --duration 6"
  "gentle16: --gentle --depth 16 --from 1500 --duration 6"
  "gentle15: --gentle --depth 15 --from 21000 --duration 6"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for entry in "${cases[@]}"; do
  name=${entry%%:*}
  read -r -a args <<<"${entry#*: }"
  out=$work/$name
  (cd "$bin" && ./ombrix-capture "${args[@]}" --trace "$out.trace" --out "$out" >/dev/null 2>&1) \
    || { echo "compare-captures: $name: ombrix-capture failed" >&2; status=1; continue; }
  if $write; then
    mkdir -p "$ref"
    rm -rf "${ref:?}/$name" "$ref/$name.trace"
    cp -r "$out" "$out.trace" "$ref/"
    echo "compare-captures: $name written ($(ls "$out" | wc -l) frames)"
  elif diff -rq "$out" "$ref/$name" >/dev/null && cmp -s "$out.trace" "$ref/$name.trace"; then
    echo "compare-captures: $name identical ($(ls "$out" | wc -l) frames and the trace)"
  else
    echo "compare-captures: $name DIFFERS" >&2
    status=1
  fi
done
exit $status
