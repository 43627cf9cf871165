#!/usr/bin/env bash
# Installs what ombrix needs to build, run and test on Debian 12.
# Usage: scripts/install-deps.sh [--show|--capture|--web|--package|--all]
#   --show     what the native show needs (compiler, SDL2, Vorbis)
#   --capture  the show's packages and ffmpeg, for ombrix-capture's videos
#   --web      the show's packages and emscripten, for the web page
#   --package  what scripts/package.sh needs: the show's, mingw-w64, emscripten
#              and the Debian packaging tools
#   --all      everything the tests use as well (default)
# --web, --package and --all also add Debian 12's source lines (deb-src), from
# which scripts/build-decoders.sh fetches the decoders' sources for Windows and
# the page.
set -euo pipefail
want=${1:---all}
show_pkgs=(build-essential cmake pkg-config libsdl2-dev libvorbis-dev libstb-dev zlib1g-dev
           libmpg123-dev libflac-dev libopusfile-dev libogg-dev libpulse-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick ffmpeg
           g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 zip unzip
           libyuv-dev libpixman-1-dev xauth x11-utils clang libclang-rt-14-dev emscripten chromium firefox-esr python3
           pulseaudio pulseaudio-utils python3-numpy)
# Building the decoders from source (scripts/build-decoders.sh).
decoder_source_pkgs=(make patch xz-utils bzip2 util-linux)
web_pkgs=(emscripten python3 "${decoder_source_pkgs[@]}")
package_pkgs=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 emscripten python3 zip unzip
              dpkg-dev help2man desktop-file-utils "${decoder_source_pkgs[@]}")
case "$want" in
  --show) pkgs=("${show_pkgs[@]}") ;;
  --capture) pkgs=("${show_pkgs[@]}" ffmpeg) ;;
  --web) pkgs=("${show_pkgs[@]}" "${web_pkgs[@]}") ;;
  --package) pkgs=("${show_pkgs[@]}" "${package_pkgs[@]}") ;;
  --all) pkgs=("${show_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}") ;;
  -h|--help) sed -n 2,12p "$0"; exit 0 ;;
  *) echo "install-deps: unknown option $want" >&2; exit 2 ;;
esac
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

# Debian 12's source packages, for scripts/build-decoders.sh: a list file of
# our own, written (and the package lists updated) only when it is not there
# as it should be.
deb_src_list=/etc/apt/sources.list.d/ombrix-debian12-sources.sources
deb_src_entry='Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
updated=0
if [ "$want" != --show ] && [ "$want" != --capture ]; then
  if [ "$(cat "$deb_src_list" 2>/dev/null)" != "$deb_src_entry" ]; then
    echo "install-deps: adding Debian 12's source lines ($deb_src_list)"
    printf '%s\n' "$deb_src_entry" | $sudo tee "$deb_src_list" >/dev/null
    $sudo apt-get update -q
    updated=1
  fi
fi

# The browser tests' npm packages (tests/web/package.json: axe-core), at the
# versions of its package-lock.json.
npm_packages() {
  [ "$want" = --all ] || return 0
  [ -d "$(dirname "$0")/../tests/web/node_modules/axe-core" ] && return 0
  if ! command -v npm >/dev/null; then
    # Debian's npm, unless a Node.js of another origin brought its own.
    $sudo apt-get install -y -q --no-install-recommends npm
  fi
  echo "install-deps: installing the browser tests' npm packages"
  npm ci --prefix "$(dirname "$0")/../tests/web" --no-audit --no-fund
}
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  npm_packages
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
[ $updated -eq 1 ] || $sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
npm_packages
