#!/usr/bin/env bash
# Builds and runs every test: the suite in the normal build, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh test
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset dev
cmake --workflow --preset asan
fuzz/run.sh
