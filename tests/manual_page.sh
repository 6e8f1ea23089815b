#!/usr/bin/env bash
# The manual page renders, and without a single warning, in a UTF-8 locale
# (Chinese shown) and in the C locale (the English glosses shown instead).
# With --chinese: the Chinese page, which a UTF-8 locale alone shows.
set -euo pipefail
locales="C.UTF-8 C"
expected="Student.txt~"
if [ "$1" = --chinese ]; then
  locales="C.UTF-8"
  expected="青梧簿"
  shift
fi
page=$1
if ! command -v man >/dev/null; then
  echo "man is not installed: the manual page cannot be rendered" >&2
  exit 77
fi
for locale in $locales; do
  warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "warnings in the $locale locale:" >&2
    echo "$warnings" >&2
    exit 1
  fi
  LC_ALL=$locale MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "$expected" ||
    { echo "the page does not render in the $locale locale" >&2; exit 1; }
done
