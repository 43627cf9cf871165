#!/usr/bin/env bash
# Compares two outputs of decoders_smoke (see decoders_smoke.c), a reference
# and a candidate: the same files, formats, rates, channels and frame counts,
# and energies within 1e-6 relative of each other: Debian's own libmpg123,
# which the native build links, is compiled with -ffast-math, and each
# target's C library (glibc, mingw's, emscripten's musl) computes the
# decoders' tables with its own cos and pow, so float output may differ in
# the last bits. Says whether they were also the same to the 9 digits
# printed.
# Usage: same_decoding.sh REFERENCE_OUTPUT CANDIDATE_OUTPUT
set -euo pipefail
[ $# -eq 2 ] || { sed -n 2,10p "$0" | sed 's/^# //'; exit 2; }
reference=$1 candidate=$2
[ -s "$reference" ] || { echo "FAIL: the reference output $reference is empty"; exit 1; }
awk '
  NR == FNR { line[FNR] = $0; count = FNR; next }
  {
    seen = FNR
    split(line[FNR], r, " ")
    if (r[1] != $1 || r[2] != $2 || r[3] != $3 || r[4] != $4 || r[5] != $5) {
      printf "FAIL: %s\n  expected %s\n", $0, line[FNR]; bad = 1; next
    }
    difference = r[6] - $6; if (difference < 0) difference = -difference
    if (difference > 1e-6 * r[6]) { printf "FAIL: %s: energy %s, expected %s\n", $1, $6, r[6]; bad = 1; next }
    printf "%s %s: %s Hz, %s channels, %s frames, energy %s (%s)\n", $1, $2, $3, $4, $5, $6,
           r[6] == $6 ? "the same to 9 digits" : "within 1e-6"
  }
  END {
    if (seen != count) { printf "FAIL: %d lines, expected %d\n", seen, count; bad = 1 }
    exit bad
  }' "$reference" "$candidate"
