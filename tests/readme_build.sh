#!/usr/bin/env bash
# The README's first command on a machine without GoogleTest: the default
# preset configures without asking for it and builds the program alone.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$source_dir" -B "$build" --preset default -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  > "$build/configure.log"
cmake --build "$build" -j "$(nproc)" > "$build/build.log"
"$build/qingwu" --version | grep -q '^qingwu '
if ls "$build" | grep -q -E 'tests|bench'; then
  echo "the default preset builds more than the program" >&2
  exit 1
fi
