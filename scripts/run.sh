#!/usr/bin/env bash
# Installs what the show needs, builds it and starts it from the folder that
# holds its music file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --show
cmake --preset show
cmake --build --preset show -j"$(nproc)" --target ombrix ombrix_music
cd build/show/bin
exec ./ombrix
