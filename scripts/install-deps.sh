#!/usr/bin/env bash
# Installs what ombrix needs to build, run and test on Debian 12.
# Usage: scripts/install-deps.sh [--show|--capture|--web|--package|--all]
#   --show     what the native show needs (compiler, SDL2, Vorbis)
#   --capture  the show's packages and ffmpeg, for ombrix-capture's videos
#   --web      the show's packages and emscripten, for the web page
#   --package  what scripts/package.sh needs: the show's, mingw-w64, emscripten
#              and the Debian packaging tools
#   --all      everything the tests use as well (default)
set -euo pipefail
want=${1:---all}
show_pkgs=(build-essential cmake pkg-config libsdl2-dev libvorbis-dev libstb-dev zlib1g-dev
           libmpg123-dev libflac-dev libopusfile-dev libogg-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick ffmpeg
           g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 zip unzip
           libyuv-dev libpixman-1-dev xauth x11-utils clang libclang-rt-14-dev emscripten chromium firefox-esr python3
           pulseaudio pulseaudio-utils python3-numpy)
web_pkgs=(emscripten python3)
package_pkgs=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 emscripten python3 zip unzip
              dpkg-dev help2man desktop-file-utils)
case "$want" in
  --show) pkgs=("${show_pkgs[@]}") ;;
  --capture) pkgs=("${show_pkgs[@]}" ffmpeg) ;;
  --web) pkgs=("${show_pkgs[@]}" "${web_pkgs[@]}") ;;
  --package) pkgs=("${show_pkgs[@]}" "${package_pkgs[@]}") ;;
  --all) pkgs=("${show_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}") ;;
  -h|--help) sed -n 2,9p "$0"; exit 0 ;;
  *) echo "install-deps: unknown option $want" >&2; exit 2 ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
