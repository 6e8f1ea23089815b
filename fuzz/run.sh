#!/usr/bin/env bash
# Builds the fuzzers and runs each for a bounded time on a copy of its seed
# corpus. A crash, a leak, a hang or a broken invariant fails the run.
#
# The workbook readers alone (workbook_fuzz on whole files, workbook_parts_fuzz
# on their XML parts) run in this process under the sanitizers with the
# bounds their contained child has (memory, time). What they find inside
# liborcus is what the child is there for: such crashes are listed,
# kept in build/fuzz/workbook-crashes/ and do not fail the run; one whose
# first frames are the program's own does.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QINGWU_FUZZ_SECONDS:-45}
# The contained reader's bounds (spreadsheet/workbooks/contained_workbook.h).
reader_mb=384
reader_seconds=8

cmake --preset fuzz
cmake --build --preset fuzz

# libFuzzer's fork mode (below) runs each job through the shell with the
# paths as they are, which must then hold nothing a shell would split or
# read: the fuzzers run from a work directory of such a path, in TMPDIR
# where its path is one, else in /tmp, whatever path the clone has.
work=$(mktemp -d)
case $work in
  *[!A-Za-z0-9/._-]*) rm -rf "$work"; work=$(mktemp -d /tmp/qingwu-fuzz-XXXXXX) ;;
esac
trap 'rm -rf "$work"' EXIT
# The workbook readers run below, within the reader's bounds.
for target in roster_parser_fuzz:roster roster_save_fuzz:roster_save table_row_fuzz:table_row session_fuzz:session charset_fuzz:charset import_fuzz:import \
    guided_session_fuzz:session; do
  name=${target%%:*}
  corpus="$work/${target##*:}"
  cp -r "fuzz/corpus/${target##*:}" "$corpus"
  echo "fuzzing $name for ${seconds}s"
  (cd "$work" && "$OLDPWD/build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12)
done

crashes=build/fuzz/workbook-crashes
mkdir -p "$crashes"
for target in workbook_fuzz:workbook workbook_parts_fuzz:workbook_parts; do
  name=${target%%:*}
  corpus="$work/${target##*:}"
  cp -r "fuzz/corpus/${target##*:}" "$corpus"
  echo "fuzzing $name for ${seconds}s within the reader's bounds"
  ln -s "$PWD/build/fuzz/fuzz/$name" "$work/$name"
  mkdir -p "$work/found"
  # In fork mode libFuzzer exits with the status of the last crash it
  # ignored: what it found is judged below, not by that status.
  (cd "$work" && "./$name" -fork=2 -ignore_crashes=1 -ignore_ooms=1 \
     -ignore_timeouts=1 -max_total_time="$seconds" -timeout="$reader_seconds" \
     -malloc_limit_mb="$reader_mb" -rss_limit_mb=$((reader_mb * 3)) \
     -artifact_prefix="$work/found/$name-" "$corpus" > "$work/$name.log" 2>&1) || true
  tail -n 3 "$work/$name.log"
  # Jobs that never ran (a command the shell could not run) cover nothing.
  if grep -a ' cov: ' "$work/$name.log" | tail -n 1 | grep -q ' cov: 0 '; then
    echo "$name ran no job: nothing was fuzzed" >&2
    exit 1
  fi
  find "$work/found" -type f -exec mv -t "$crashes" {} +
done
ours=0
for found in "$crashes"/*-crash-*; do
  [ -e "$found" ] || continue
  name=$(basename "$found")
  report=$(build/fuzz/fuzz/"${name%%-crash-*}" "$found" 2>&1 || true)
  top=$(printf '%s\n' "$report" | grep -m 2 -E '^ +#[0-9]+ ' | grep -v interceptor | head -n 1)
  if printf '%s\n' "$top" | grep -q -E '/(spreadsheet|files|roster|charset)/'; then
    echo "the program's own fault: $found"
    printf '%s\n' "$report" | grep -E 'ERROR|^ +#[0-9]+ ' | head -n 8
    ours=$((ours + 1))
  else
    echo "in a library (the contained child's to bear): $(basename "$found"): ${top##* in }"
  fi
done
[ "$ours" -eq 0 ]
