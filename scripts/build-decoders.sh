#!/usr/bin/env bash
# Builds the audio library's decoders for one target from Debian 12's sources:
# libmpg123 (MP1/2/3), libFLAC, opusfile with opus and libogg.
#
# Usage: scripts/build-decoders.sh [--jobs N] [--fetch-only] TARGET...
#   TARGET      windows-x64, windows-x86 (mingw-w64), web (emscripten) or
#               native (the host's gcc; the native build itself uses Debian's
#               -dev packages, this is for comparing the two)
#   --jobs N    parallel jobs in all (default 2)
#   --fetch-only  fetch, check and unpack the sources, build nothing
#
# The sources are Debian 12's packages, fetched once with `apt-get source`
# (scripts/install-deps.sh adds the deb-src lines) into build/decoders/sources,
# checked against the .dsc files pinned below, and unpacked with Debian's
# patches applied. The build itself is offline: static libraries only, the
# libraries alone (no programs, tests or documents), -O2 and plain C (no
# assembly, no intrinsics, no -ffast-math), so every target runs the same
# decoding code. Result: build/decoders/TARGET/{include,lib,licenses}; a
# stamp there makes a second run return at once.
set -euo pipefail

usage() { sed -n 2,19p "$0" | sed 's/^# \{0,1\}//'; }

repo=$(cd "$(dirname "$0")/.." && pwd)
root=${OMBRIX_DECODERS_DIR:-$repo/build/decoders}
jobs=2
fetch_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --jobs) [ $# -ge 2 ] || { echo "build-decoders: --jobs needs a number" >&2; exit 2; }
            jobs=$2; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    --fetch-only) fetch_only=1 ;;
    windows-x64|windows-x86|web|native) targets+=("$1") ;;
    *) echo "build-decoders: unknown target or option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$jobs" in ''|*[!0-9]*|0) echo "build-decoders: --jobs wants a positive number, not '$jobs'" >&2; exit 2 ;; esac
if [ ${#targets[@]} -eq 0 ] && [ $fetch_only -eq 0 ]; then
  usage >&2; exit 2
fi

say() { echo "build-decoders: $*"; }
die() { echo "build-decoders: $*" >&2; exit 1; }

# Debian 12's source packages: name, version, sha256 of the .dsc, and the
# folder the upstream tarball unpacks to. The .dsc in turn pins the tarballs.
packages=(
  "libogg 1.3.5-3 dd0bac7c6961f95290250f82940aba93582edc3924372afc8fd310af5db995a0 libogg-1.3.5"
  "opus 1.3.1-3 c373ac82a1afb824819618c12e279ee47b6ac2fa18083b9ef2bb9e8e9e588419 opus-1.3.1"
  "flac 1.4.2+ds-2 2f855e77c68e3e9818b47553bb4f33918fb558fe9cf58b30a089a99f811d3beb flac-1.4.2"
  "opusfile 0.12-4 e5140fec9df17ad2981e8d2a4bfd6b3e1bb01eeeb38e04982ee7e373d598f6cf opusfile-0.12"
  "mpg123 1.31.2-1+deb12u1 a67b2daf33ecf2d2a720e0cd721ac44828f1edee644abac34d8022819abbbb1a mpg123-1.31.2"
)
# The licence files each library ships, copied beside the libraries.
declare -A licence_files=(
  [libogg]=COPYING [opus]=COPYING [flac]="COPYING.Xiph" [opusfile]=COPYING [mpg123]="COPYING AUTHORS"
)

sources=$root/sources
mkdir -p "$sources"

# Checks every file a .dsc lists against its sha256. An upstream signature
# (.asc) may be missing from Debian's mirror; the tarballs may not.
check_dsc_files() {
  local dsc=$1 line sum size file
  sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | grep '^ ' | while read -r sum size file; do
    if [ ! -f "$sources/$file" ]; then
      case "$file" in *.asc) continue ;; esac
      echo "missing $file"; return 1
    fi
    echo "$sum  $sources/$file" | sha256sum --quiet -c - >/dev/null 2>&1 || { echo "$file does not match its sha256 in $(basename "$dsc")"; return 1; }
  done
}

# Fetches, checks and unpacks one package into $root/src/<name>, with
# Debian's patches applied by hand (dpkg-source would want the signature).
fetch_package() {
  local name=$1 version=$2 dsc_sum=$3 dir=$4
  local dsc=$sources/${name}_${version}.dsc unpacked=$root/src/$name
  if [ -f "$unpacked/.ombrix-unpacked" ] && [ "$(cat "$unpacked/.ombrix-unpacked")" = "$name $version $dsc_sum" ]; then
    return 0
  fi
  if [ ! -f "$dsc" ] || ! echo "$dsc_sum  $dsc" | sha256sum --quiet -c - >/dev/null 2>&1 || ! check_dsc_files "$dsc" >/dev/null; then
    say "fetching $name $version with apt-get source"
    command -v apt-get >/dev/null || die "apt-get is needed to fetch $name's source"
    # apt-get stops when an upstream signature is missing from the mirror;
    # what it has fetched is checked below, file by file.
    local log=$sources/apt-get-$name.log
    (cd "$sources" && apt-get source --download-only -q "$name=$version") >"$log" 2>&1 || true
    [ -f "$dsc" ] || { cat "$log" >&2; die "could not fetch $name $version's source (are Debian 12's deb-src lines there? scripts/install-deps.sh adds them)"; }
  fi
  echo "$dsc_sum  $dsc" | sha256sum --quiet -c - >/dev/null 2>&1 \
    || die "$(basename "$dsc") is not the pinned one (sha256 differs): remove it and run again"
  local problem
  problem=$(check_dsc_files "$dsc") || die "$name: $problem"
  say "unpacking $name $version with Debian's patches"
  rm -rf "$unpacked" "$root/src/.unpack-$name"
  mkdir -p "$root/src/.unpack-$name"
  local orig debian_tar
  orig=$(ls "$sources/${name}_${version%-*}".orig.tar.* | grep -v '\.asc$')
  debian_tar=$sources/${name}_${version}.debian.tar.xz
  tar -xf "$orig" -C "$root/src/.unpack-$name"
  [ -d "$root/src/.unpack-$name/$dir" ] || die "$name: $(basename "$orig") has no $dir/"
  mv "$root/src/.unpack-$name/$dir" "$unpacked"
  rmdir "$root/src/.unpack-$name"
  tar -xJf "$debian_tar" -C "$unpacked"
  if [ -f "$unpacked/debian/patches/series" ]; then
    local patch
    grep -v '^\s*\(#\|$\)' "$unpacked/debian/patches/series" | while read -r patch _; do
      patch -d "$unpacked" -p1 -s -N <"$unpacked/debian/patches/$patch" || die "$name: Debian's $patch does not apply"
    done
  fi
  # The patches touch no build files, but their newer timestamps must not
  # make make think autoconf or automake has to run again.
  find "$unpacked" -name configure -o -name 'Makefile.in' -o -name aclocal.m4 -o -name config.h.in \
    | xargs touch
  echo "$name $version $dsc_sum" >"$unpacked/.ombrix-unpacked"
}

# One fetch at a time, whoever calls.
exec 8>"$root/.fetch.lock"
flock 8
for p in "${packages[@]}"; do
  # shellcheck disable=SC2086
  fetch_package $p
done
flock -u 8
[ $fetch_only -eq 1 ] && [ ${#targets[@]} -eq 0 ] && exit 0

# What a target's libraries are made from: this script and the sources. A
# different recipe means a fresh build.
recipe=$( { cat "$0"; printf '%s\n' "${packages[@]}"; } | sha256sum | cut -d' ' -f1)

# The web target's compiler: emcc, except that compiling alone (-c, -E, -S)
# runs emscripten's clang with the flags emcc itself would give it (emcc
# --cflags; the objects are the same), without starting emcc's Python for
# each of the configure scripts' hundreds of checks. Linking is emcc's.
write_wasm_cc() {
  local emcc=$repo/cmake/toolchains/emscripten/emcc clang=/usr/bin/clang-14 flags
  if [ ! -x "$clang" ]; then
    ln -sf "$emcc" "$1"
    return
  fi
  flags=$("$emcc" --cflags) || die "emcc --cflags failed"
  cat >"$1" <<WRAPPER
#!/bin/sh
for argument in "\$@"; do
  case "\$argument" in -c|-E|-S) exec $clang $flags "\$@" ;; esac
done
exec $emcc "\$@"
WRAPPER
  chmod +x "$1"
}

build_target() {
  local target=$1
  local prefix=$root/$target work=$root/$target/work
  local stamp=$prefix/stamp
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    say "$target: up to date ($prefix)"
    return 0
  fi
  # Build folders are left out of the file names the libraries keep (for
  # their messages), so no path of the machine that built them ships.
  local host cc ar ranlib cflags="-O2 -fno-fast-math -fmacro-prefix-map=$root/src/="
  local build_triplet
  build_triplet=$(gcc -dumpmachine)
  case "$target" in
    windows-x64|windows-x86)
      [ "$target" = windows-x64 ] && host=x86_64-w64-mingw32 || host=i686-w64-mingw32
      # The same floating point as the program's own code on i686 (see
      # cmake/toolchains/i686-w64-mingw32.cmake).
      [ "$target" = windows-x86 ] && cflags="$cflags -msse2 -mfpmath=sse"
      cc=$host-gcc-posix ar=$host-ar ranlib=$host-ranlib
      command -v "$cc" >/dev/null || die "$target needs $cc (scripts/install-deps.sh --package)" ;;
    web)
      host=wasm32-unknown-none
      # emar and emranlib only pass their arguments on to these.
      cc=$work/wasm-cc ar=/usr/bin/llvm-ar-14 ranlib=/usr/bin/llvm-ranlib-14
      [ -x /usr/bin/emcc ] || die "web needs Debian's emscripten (scripts/install-deps.sh --web)" ;;
    native)
      host=$build_triplet cc=gcc ar=ar ranlib=ranlib ;;
  esac

  # One target at a time in its folder.
  mkdir -p "$prefix"
  exec 9>"$prefix.lock"
  flock 9
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    say "$target: up to date ($prefix)"
    exec 9>&-
    return 0
  fi
  rm -rf "$prefix/include" "$prefix/lib" "$prefix/licenses" "$prefix/share" "$work" "$stamp"
  mkdir -p "$work" "$prefix/include" "$prefix/lib" "$prefix/licenses"
  local started=$SECONDS
  if [ "$target" = web ]; then
    write_wasm_cc "$work/wasm-cc"
  fi

  # Everything a configure script gets: the cross compiler, our flags, and
  # no pkg-config file of the host's.
  local common=(--build="$build_triplet" --host="$host" --prefix="$prefix" --enable-static --disable-shared
                --disable-dependency-tracking)
  local env=(CC="$cc" AR="$ar" RANLIB="$ranlib" CFLAGS="$cflags" CPPFLAGS="-I$prefix/include"
             LDFLAGS="-L$prefix/lib" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
             NODE_PATH=/usr/share/nodejs)

  # Configures and builds one library; $log holds its output, shown on failure.
  run_step() {
    local name=$1; shift
    local log=$work/$name.log
    if ! "$@" >>"$log" 2>&1; then
      echo "build-decoders: $target: $name failed; the end of $log:" >&2
      tail -n 30 "$log" >&2
      return 1
    fi
  }
  configure_package() {
    local name=$1; shift
    mkdir -p "$work/$name"
    say "$target: configuring $name"
    run_step "$name" env -C "$work/$name" "${env[@]}" "$root/src/$name/configure" "${common[@]}" "$@"
  }
  make_package() {
    local name=$1 j=$2; shift 2
    say "$target: building $name"
    run_step "$name" make -C "$work/$name" -j"$j" "$@"
  }

  # libmpg123 alone: the generic C decoder with float arithmetic, no output
  # modules, no network; only the library is made and installed.
  build_mpg123() {
    configure_package mpg123 --with-cpu=generic_fpu --with-optimization=0 \
      --disable-modules --with-audio=dummy --disable-network --disable-ipv6 &&
    make_package mpg123 "$1" src/libmpg123/libmpg123.la &&
    cp "$work/mpg123/src/libmpg123/.libs/libmpg123.a" "$prefix/lib/" &&
    cp "$work/mpg123/src/libmpg123/mpg123.h" "$root/src/mpg123/src/libmpg123/fmt123.h" "$prefix/include/"
  }
  # libogg, then opus and libFLAC over it, then opusfile over both. Their
  # configure scripts share the answers to the checks they have in common
  # (with emscripten each check costs seconds).
  build_xiph() {
    local cache=--cache-file=$work/xiph-config.cache
    configure_package libogg "$cache" && make_package libogg "$1" install &&
    configure_package opus "$cache" --disable-extra-programs --disable-doc --disable-asm --disable-rtcd \
      --disable-intrinsics --disable-stack-protector &&
    make_package opus "$1" install &&
    configure_package flac "$cache" --disable-programs --disable-examples --disable-cpplibs --disable-doxygen-docs \
      --disable-xmms-plugin --disable-oggtest --disable-asm-optimizations --disable-stack-smash-protection \
      --disable-thorough-tests --with-ogg="$prefix" &&
    make_package flac "$1" -C src/libFLAC install &&
    make_package flac "$1" -C include install &&
    configure_package opusfile "$cache" --disable-http --disable-examples --disable-doc &&
    make_package opusfile "$1" install
  }

  say "$target: building the decoders in $work (logs there)"
  # The two chains side by side, one job each while there are two: much of
  # the time goes to configure scripts, which run on one core.
  local half=$(( jobs > 1 ? jobs / 2 : 1 ))
  build_mpg123 "$half" & local mpg123_pid=$!
  local ok=1
  build_xiph "$(( jobs - half > 0 ? jobs - half : 1 ))" || ok=0
  wait "$mpg123_pid" || ok=0
  [ $ok -eq 1 ] || { exec 9>&-; die "$target: the decoders did not build"; }

  local p name
  for p in "${packages[@]}"; do
    read -r name _ <<<"$p"
    mkdir -p "$prefix/licenses/$name"
    for f in ${licence_files[$name]}; do cp "$root/src/$name/$f" "$prefix/licenses/$name/"; done
    cp "$root/src/$name/debian/copyright" "$prefix/licenses/$name/debian-copyright"
  done
  # Only what the decoders need: opusfile's http part (libopusurl) stays out.
  rm -rf "$prefix/share" "$prefix/lib/pkgconfig" "$prefix"/lib/*.la "$prefix/lib/libopusurl.a"
  echo "$recipe" >"$stamp"
  say "$target: done in $(( SECONDS - started )) s ($prefix)"
  exec 9>&-
}

for t in "${targets[@]}"; do
  build_target "$t"
done
