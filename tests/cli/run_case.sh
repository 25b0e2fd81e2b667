#!/usr/bin/env bash
# One transcript test: runs the program on CASE.in in a scratch directory and
# compares its standard output with CASE.out byte for byte.
# Optional companions:
#   CASE.args    one command-line argument per line
#   CASE.env     KEY=VALUE lines added to the environment
#   CASE.setup   a bash script run in the scratch directory first (it can
#                copy files from $TOP, the source tree)
#   CASE.status  the expected exit status (default 0)
#   CASE.mask    sed -E expressions applied to the output before the
#                comparison, for the fields that depend on timing
#   CASE.cpus    a number N: the program may run on only the first N CPUs
#                of the test's own set (taskset), for what depends on them
set -uo pipefail
prog=$1
case_path=$2
TOP=$(cd "$(dirname "$0")/../.." && pwd)
export TOP
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
if [ -f "$case_path.args" ]; then
  while IFS= read -r a || [ -n "$a" ]; do args+=("$a"); done < "$case_path.args"
fi
envs=()
if [ -f "$case_path.env" ]; then
  while IFS= read -r e || [ -n "$e" ]; do [ -n "$e" ] && envs+=("$e"); done < "$case_path.env"
fi
if [ -f "$case_path.setup" ]; then
  (cd "$work" && bash "$case_path.setup") || { echo "setup failed"; exit 1; }
fi
cpus=()
if [ -f "$case_path.cpus" ]; then
  want=$(tr -d '[:space:]' < "$case_path.cpus")
  list=$(python3 -c 'import os, sys
c = sorted(os.sched_getaffinity(0))
n = int(sys.argv[1])
print(",".join(map(str, c[:n])) if len(c) >= n else "")' "$want")
  [ -n "$list" ] || { echo "this case needs $want CPUs"; exit 1; }
  cpus=(taskset -c "$list")
fi
expected_status=0
[ -f "$case_path.status" ] && expected_status=$(tr -d '[:space:]' < "$case_path.status")

# A clean environment, so a user's EGTBPATH, BOOKFILE or PERSONALITYFILE
# cannot change the transcript.
(cd "$work" && env -i PATH="$PATH" HOME="$work" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
   UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "${envs[@]}" "${cpus[@]}" timeout 120 "$prog" "${args[@]}" \
   < "$case_path.in" > "$work/actual.out" 2> "$work/actual.err")
status=$?
if [ "$status" -ne "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  cat "$work/actual.err"
  exit 1
fi
if [ -f "$case_path.mask" ]; then
  sed -E -f "$case_path.mask" "$work/actual.out" > "$work/masked.out" || { echo "mask failed"; exit 1; }
  mv "$work/masked.out" "$work/actual.out"
fi
if ! diff -u "$case_path.out" "$work/actual.out"; then
  echo "(stderr:)"; cat "$work/actual.err"
  exit 1
fi
exit 0
