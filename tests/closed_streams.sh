#!/usr/bin/env bash
# A standard stream the caller closed is not taken over by a file the engine
# opens: started with standard input closed and Gaviota tables named (the
# tables stay open while it runs), the engine reads no commands from a table
# and ends at the end of its (empty) input.
#   tests/closed_streams.sh PROGRAM
set -uo pipefail
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tables=/usr/share/gaviotatb/gtb4
if ! ls "$tables"/*.gtb.cp4 > /dev/null 2>&1; then
  echo "skipped: no Gaviota tables in $tables"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
env -i PATH="$PATH" HOME="$work" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" timeout 60 "$prog" "tbloc=$tables" <&- > out 2> err
status=$?
fail=0
if [ "$status" -ne 0 ]; then
  echo "the engine ended with status $status"
  cat err
  fail=1
fi
if grep -q "Error - " out; then
  echo "the engine read commands that nobody sent:"
  grep "Error - " out | sort | uniq -c
  fail=1
fi
if [ "$(grep -o '\[1\]W > ' out | wc -l)" -ne 1 ]; then
  echo "expected one prompt and the end of input after it:"
  tail -n 5 out
  fail=1
fi
exit $fail
