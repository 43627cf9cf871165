#!/usr/bin/env bash
# Configures and builds this tree for Windows with a mingw-w64 toolchain, using
# the pictures and the music of a native build. Every program source is thus
# compiled against the real Windows headers and linked against the real
# import libraries.
# Usage: cross_build.sh SOURCE_DIR BUILD_DIR TOOLCHAIN_FILE HOST_BUILD_DIR [TARGET...]
set -euo pipefail
source_dir=$1
build_dir=$2
toolchain=$3
host_build_dir=$4
shift 4

# The toolchain files are named after the compilers' prefix.
prefix=$(basename "$toolchain" .cmake)
case "$prefix" in
  *-w64-mingw32) ;;
  *) echo "cross_build.sh: $toolchain is not a mingw-w64 toolchain file" >&2; exit 1 ;;
esac
for tool in "$prefix-g++-posix" "$prefix-windres" "$prefix-dlltool"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: g++-mingw-w64-${prefix%%-*} / binutils-mingw-w64)"
    exit 77
  fi
done

"${CMAKE:-cmake}" -S "$source_dir" -B "$build_dir" --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DOMBRIX_HOST_BUILD_DIR="$host_build_dir"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
"${CMAKE:-cmake}" --build "$build_dir" -j2 "${targets[@]}"
