#!/usr/bin/env bash
# Every executable prints "NAME VERSION" for --version, with the project's
# one version, and exits with status 0.
# Usage: check_versions.sh VERSION EXECUTABLE...
set -u
version=$1
shift
failures=0
for executable in "$@"; do
  name=$(basename "$executable")
  printed=$("$executable" --version 2>&1)
  status=$?
  if [ "$status" -ne 0 ] || [ "$printed" != "$name $version" ]; then
    echo "FAIL: $name --version printed '$printed' (status $status), expected '$name $version'"
    failures=$((failures + 1))
  else
    echo "ok: $printed"
  fi
done
exit $((failures > 0))
