#!/usr/bin/env bash
# Packs the web page's site (a web build's bin/ folder) as a zip with one
# folder, ombrix/, to put on a host: the page's files, the program
# (JavaScript and WebAssembly), the music and the licences. Only files of the kinds a site
# serves are taken; anything else the build leaves there is named and left out.
# Usage: make-site-zip.sh BIN_DIR OUTPUT.zip
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR OUTPUT.zip" >&2
  exit 2
fi
bin=$(realpath "$1")
output=$(realpath -m "$2")
[ -f "$bin/index.html" ] || { echo "make-site-zip: $bin holds no index.html: build the web preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ombrix"
for path in "$bin"/*; do
  name=$(basename "$path")
  case "$name" in
    *.html | *.css | *.js | *.mjs | *.wasm | *.ogg | *.png | *.svg | *.ico | *.webmanifest | LICENSES.txt)
      [ -f "$path" ] && install -m 644 "$path" "$work/ombrix/$name" ;;
    *) echo "make-site-zip: left out $name (not a site file)" ;;
  esac
done
mkdir -p "$(dirname "$output")"
rm -f "$output"
(cd "$work" && cmake -E tar cf "$output" --format=zip ombrix)
echo "make-site-zip: wrote $output"
