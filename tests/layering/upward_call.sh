#!/usr/bin/env bash
# Builds the roster-level probe that calls a function of the commands layer
# and passes only when the link fails on exactly that call.
set -uo pipefail
build_dir=$1
output=$(cmake --build "$build_dir" --target qingwu_layer_check_upward_probe 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "an upward call linked: the layers are not enforced" >&2
  exit 1
fi
if ! grep -q "undefined reference to .*readChoice" <<<"$output"; then
  echo "the probe failed for another reason:" >&2
  echo "$output" >&2
  exit 1
fi
echo "the upward call failed to link, as it must"
