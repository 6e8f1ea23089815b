#!/usr/bin/env bash
# Builds the fuzzers and runs each for a bounded time on a copy of its seed
# corpus. A crash, a leak, a hang or a broken invariant fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QINGWU_FUZZ_SECONDS:-45}

cmake --preset fuzz
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in roster_parser_fuzz:roster session_fuzz:session charset_fuzz:charset import_fuzz:import \
    workbook_fuzz:workbook workbook_parts_fuzz:workbook_parts; do
  name=${target%%:*}
  corpus="$work/${target##*:}"
  cp -r "fuzz/corpus/${target##*:}" "$corpus"
  echo "fuzzing $name for ${seconds}s"
  (cd "$work" && "$OLDPWD/build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12)
done
