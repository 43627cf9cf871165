#!/usr/bin/env bash
# Runs the libFuzzer targets. Builds the `fuzz` preset first (clang, ASan +
# UBSan; it also makes the seed corpus).
#
#   fuzz/run.sh [--seconds N] [--check] [TARGET...]
#
# TARGET: music, formats, picture (default all, one after the other). Each target
# first goes over its regression inputs (fuzz/regressions/TARGET/; for
# formats tests/bass/damaged_formats/), its seeds
# and what earlier runs kept, then fuzzes; N seconds in all (default 600).
# New inputs are kept in build/fuzz/fuzz-corpus/TARGET/. A crash, leak,
# timeout or sanitizer report ends the run with a non-zero status and leaves
# the input in build/fuzz/artifacts/; copy it into fuzz/regressions/TARGET/
# once it is fixed.
# --check: only go over those inputs, no fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
check=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --check) check=1; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    music|formats|picture) targets+=("$1"); shift ;;
    *) echo "fuzz/run.sh: unknown argument $1 (see --help)" >&2; exit 64 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(music formats picture)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target ombrix_music_fuzzer ombrix_formats_fuzzer ombrix_picture_fuzzer ombrix_fuzz_seeds \
  ombrix_ogg_repair_checksums

build=build/fuzz
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  case "$target" in
    music|formats) max_len=65536 ;;
    picture) max_len=16384 ;;
  esac
  fuzzer=$build/bin/ombrix_${target}_fuzzer
  regressions=fuzz/regressions/$target
  # The formats' damaged files are the tests' fixtures.
  [ "$target" = formats ] && regressions=tests/bass/damaged_formats
  seeds=$build/fuzz-corpus/$target-seeds
  corpus=$build/fuzz-corpus/$target
  mkdir -p "$corpus"
  options=(-max_len=$max_len -timeout=20 -rss_limit_mb=1024 -artifact_prefix="$build/artifacts/$target-")
  if [ "$check" -eq 1 ]; then
    echo "== $target: regression inputs, seeds and kept corpus"
    "$fuzzer" "${options[@]}" -runs=0 "$regressions" "$seeds" "$corpus"
  else
    # The run goes over every input of the three folders first.
    echo "== $target: regression inputs, seeds and kept corpus, then fuzzing ($seconds s in all)"
    "$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds" "$regressions"
  fi
done
