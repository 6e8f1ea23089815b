#!/usr/bin/env bash
# Builds a probe (tests/CMakeLists.txt: qingwu_layer_check_PROBE) that calls a
# function of a layer or room above its own, and passes only when the link
# fails on exactly that call.
# Usage: upward_call.sh BUILD_DIR PROBE FUNCTION
set -uo pipefail
build_dir=$1
probe=$2
function=$3
output=$(cmake --build "$build_dir" --target "qingwu_layer_check_$probe" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "an upward call linked: the layers are not enforced" >&2
  exit 1
fi
if ! grep -q "undefined reference to .*$function" <<<"$output"; then
  echo "the probe failed for another reason:" >&2
  echo "$output" >&2
  exit 1
fi
echo "the upward call failed to link, as it must"
