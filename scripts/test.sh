#!/usr/bin/env bash
# Installs everything the tests need, builds every target and runs every test:
# the release build with all suites, then the program's suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh --all

echo "== release build and tests"
cmake --preset release -DOMBRIX_TESTS=ON
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs" --timeout 1800

echo "== sanitizer build and program tests"
cmake --preset asan
cmake --build --preset asan -j"$jobs" --target ombrix_program_tests ombrix_frame_loop_allocation_test
ctest --preset asan -L program -j"$jobs" --timeout 900

echo "== web build and browser tests"
tests/web/run.sh
