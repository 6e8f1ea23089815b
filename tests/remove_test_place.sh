#!/bin/sh
# Removes the run's directory (tests/common/test_place.h) named in RECORD,
# with everything the tests left in it, and the record.
# Usage: remove_test_place.sh RECORD
set -u
record=$1
[ -f "$record" ] || exit 0
place=$(cat "$record")
case $place in
  /*/qingwu-run-*) [ -d "$place" ] && [ ! -L "$place" ] && rm -rf -- "$place" ;;
esac
rm -f -- "$record"
