#!/usr/bin/env bash
# Installs everything the tests need, builds every target and runs every test:
# the release build with all suites, then the program's and the emulated
# platform's suites and the damaged music files again under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the fuzz targets over their corpora and
# for a minute each, then the web page in headless Chromium and Firefox, and
# last the release files of scripts/package.sh, installed into a scratch folder
# and run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh --all

echo "== release build and tests"
cmake --preset release -DOMBRIX_TESTS=ON
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs" --timeout 1800

echo "== sanitizer build: program tests and damaged music files"
cmake --preset asan
cmake --build --preset asan -j"$jobs" --target ombrix_program_tests ombrix_frame_loop_allocation_test emulated_platform_tests ombrix-capture
ctest --preset asan -L 'program|emulated|music_faults' -j"$jobs" --timeout 900

echo "== fuzz targets: regression inputs, seeds and corpus, then 60 s each"
fuzz/run.sh --seconds 60

echo "== web build and browser tests (Chromium, Firefox)"
tests/web/run-browser-tests.sh

echo "== release files: build, unpack and check them"
scripts/package.sh
tests/packaging/check_packages.sh build/packages
