#!/usr/bin/env bash
# ctest in a build folder. With RETRIES=n (CI sets 2) the tests that failed run again, up to n more
# times: a second line of defence only. Every test that passed only on a retry is named, and its
# name added to the file $QB_RETRIED_LOG when that is set, so that CI lists them at its end.
# Usage: scripts/run-tests.sh BUILD_DIR JOBS [ctest arguments...]
set -uo pipefail
build=$1
jobs=$2
shift 2
retries=${RETRIES:-0}
cd "$build" || exit 1
failed_log=Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"
ctest --output-on-failure -j "$jobs" "$@" && exit 0
if [ "$retries" -le 0 ] || [ ! -s "$failed_log" ]; then
  exit 1
fi

names() { cut -d: -f2- "$failed_log" | sort; }
first=$(names)
for attempt in $(seq 2 $((retries + 1))); do
  echo "== retry (attempt $attempt of $((retries + 1))): $(echo $(names))"
  if ctest --output-on-failure -j "$jobs" --rerun-failed; then
    echo "== passed only on a retry (flaky, still a fault to find): $(echo $first)"
    [ -n "${QB_RETRIED_LOG:-}" ] && echo "$first" >>"$QB_RETRIED_LOG"
    exit 0
  fi
done
echo "== failed every attempt: $(echo $(names))"
passed_later=$(comm -23 <(echo "$first") <(names))
if [ -n "$passed_later" ]; then
  echo "== passed only on a retry (flaky, still a fault to find): $(echo $passed_later)"
  [ -n "${QB_RETRIED_LOG:-}" ] && echo "$passed_later" >>"$QB_RETRIED_LOG"
fi
exit 1
