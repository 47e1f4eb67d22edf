#!/bin/sh
# A ThreadSanitizer report from a program that a test starts and ends by a signal fails the test.
# Usage: sanitizer_reports_test.sh RUN_UNDER_XVFB XVFB OPENBOX RACY_PROGRAM
# The command run under the X server succeeds whatever the program does, so only the wrapper's
# look at the reports can fail it.
out=$(sh "$1" "$2" "$3" sh -c '"$0"; exit 0' "$4" 2>&1)
rc=$?
if [ $rc -ne 0 ] && printf '%s\n' "$out" | grep -q 'ThreadSanitizer: data race'; then
    echo "ok: the report failed the test (exit code $rc)"
    exit 0
fi
echo "FAILED: the wrapper ended with $rc after a program's report:"
printf '%s\n' "$out"
exit 1
