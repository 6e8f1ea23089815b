#!/usr/bin/env bash
# One scripted session through every command under valgrind's memcheck: no
# memory error, and no node lost (every node is freed with its list).
set -euo pipefail
binary=$1
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: the memcheck session cannot run" >&2
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf '甲 1 男 101 20000101\n乙 2 女 102 20000202\n丙 3 男 103 20000303\n' |
  iconv -f UTF-8 -t GBK > Student.txt
keys=(
  1 123456
  1 ''                                  # the table
  2 '丁 4 女 104 20000404' '' 2 '' 0     # add at row 2, continue
  '戊 5 男 105 20000505' '' 9 '' 1      # add last
  3 1 乙 1                              # find by name
  4 2 3 0 0 0                           # delete number 3, return
  5 1 甲 0 2 305 0 4 222 1 1            # modify number and dorm
  6                                     # save
  7 1 '己 6 女 106 20000606' 1          # insert in front
  7 0 '庚 7 男 107 20000707' 1          # replace the roster
  0
  2 7 庚 ''                             # the student's own card
  2 8 nobody ''                         # and nobody
  0
)
printf '%s\n' "${keys[@]}" | iconv -f UTF-8 -t GBK > keys
QINGWU_TEACHER_PASSWORD=123456 LC_ALL=C valgrind --quiet --error-exitcode=99 \
  --leak-check=full --errors-for-leak-kinds=definite,indirect \
  "$binary" < keys > screen
expected=$(printf '庚\t7\t男\t107\t20000707\n\n' | iconv -f UTF-8 -t GBK | od -An -tx1)
actual=$(od -An -tx1 Student.txt)
[ "$expected" = "$actual" ] || { echo "unexpected roster after the session" >&2; exit 1; }
