#!/usr/bin/env bash
# Installs what the show needs, builds it and starts it from the folder that
# holds its music file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --show
cmake --preset release -DOMBRIX_TESTS=OFF
cmake --build --preset release -j"$(nproc)" --target ombrix ombrix_music
cd build/release/bin
exec ./ombrix
