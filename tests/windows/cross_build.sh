#!/usr/bin/env bash
# Configures and builds this tree for Windows as a windows-* preset does (its
# toolchain, build type and options), in another folder if need be, using
# the pictures and the music of a native build. Every program source is thus
# compiled against the real Windows headers and linked against the real
# import libraries.
# Usage: cross_build.sh SOURCE_DIR BUILD_DIR PRESET TOOL_PREFIX HOST_BUILD_DIR [TARGET...]
#   e.g. cross_build.sh . build/windows-x64 windows-x64 x86_64-w64-mingw32 build/release all
set -euo pipefail
source_dir=$1
build_dir=$2
preset=$3
prefix=$4
host_build_dir=$5
shift 5

for tool in "$prefix-g++-posix" "$prefix-windres" "$prefix-dlltool"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: g++-mingw-w64-${prefix%%-*} / binutils-mingw-w64)"
    exit 77
  fi
done

"${CMAKE:-cmake}" -S "$source_dir" --preset "$preset" -B "$build_dir" -DOMBRIX_HOST_BUILD_DIR="$host_build_dir"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
"${CMAKE:-cmake}" --build "$build_dir" -j2 "${targets[@]}"
