#!/usr/bin/env bash
# Installs everything the tests need, builds every target and runs every test:
# the release build with all suites (the Windows cross builds among them),
# then the program's and the emulated platform's suites and the damaged music
# files again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzz targets over their corpora and for a minute each (the web build made
# beside them), then the release files of scripts/package.sh (which reuses
# the release, Windows and web builds), the web page in headless Chromium
# and Firefox, and last the release files installed into a scratch folder
# and run.
# Every build is made once. At the end (also after a failure) it prints how
# long each step took and the machine's load.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Tests that wait for a show, Wine or a browser leave the processors idle
# meanwhile; twice as many tests as processors keep them busy.
test_jobs=$((jobs * 2))

step=""
step_began=$SECONDS
steps=()
end_step() {
  [ -n "$step" ] && steps+=("$(printf '%6d s  %s' $((SECONDS - step_began)) "$step")")
  step=""
}
begin_step() {
  end_step
  step=$1
  step_began=$SECONDS
  echo "== $step"
}
report_steps() {
  local status=$? line
  end_step
  echo "== time per step ($jobs processors; load average now: $(cut -d' ' -f1-3 /proc/loadavg)):"
  for line in "${steps[@]}"; do echo "$line"; done
  printf '%6d s  in all\n' "$SECONDS"
  return "$status"
}
trap report_steps EXIT
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

begin_step "dependencies"
scripts/install-deps.sh --all

begin_step "release build"
cmake --preset release -DOMBRIX_TESTS=ON
cmake --build --preset release -j"$jobs"

begin_step "release tests (with the Windows cross builds)"
ctest --preset release -j"$test_jobs" --timeout 1800

begin_step "sanitizer build and tests: program, emulated platform, damaged music files"
cmake --preset asan
cmake --build --preset asan -j"$jobs" --target ombrix_program_tests ombrix_frame_loop_allocation_test emulated_platform_tests ombrix-capture
ctest --preset asan -L 'program|emulated|music_faults' -j"$jobs" --timeout 900

begin_step "fuzz targets: regression inputs, seeds and corpus, then 60 s each (the web build beside them)"
# A fuzz target keeps one processor busy: the web build (and first the
# decoders it is made with, from their sources) takes the rest meanwhile,
# and scripts/package.sh finds it made.
mkdir -p build
web_log=build/web-build.log
( cmake --preset web && cmake --build --preset web -j"$jobs" ) >"$web_log" 2>&1 &
web_build=$!
fuzz/run.sh --seconds 60
if ! wait "$web_build"; then
  echo "test: the web build failed; the end of $web_log:" >&2
  tail -n 40 "$web_log" >&2
  exit 1
fi

begin_step "release files (reusing the builds above; the web build)"
scripts/package.sh

begin_step "web page in Chromium and Firefox (the web build of the step before)"
tests/web/run-browser-tests.sh

begin_step "release files: unpacked, installed and run"
tests/packaging/check_packages.sh build/packages
