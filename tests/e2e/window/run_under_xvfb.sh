#!/bin/sh
# Runs a test program on a private Xvfb display with openbox as the window manager.
# Usage: run_under_xvfb.sh XVFB OPENBOX PROGRAM [ARGS...]
set -u
xvfb=$1
openbox=$2
shift 2

work=$(mktemp -d)
# In a ThreadSanitizer build every program of the test writes its reports to files here instead of
# standard error: the program under test is ended by a signal, so no exit code carries them, and
# any such file fails the test below. Other builds ignore the variable.
TSAN_OPTIONS="${TSAN_OPTIONS:-} log_path=$work/sanitizer"
export TSAN_OPTIONS
# Bounds of the waits below grow with the tests' time scale (set by the ThreadSanitizer build).
tries_limit=$((200 * ${QB_TEST_TIME_SCALE:-1}))
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# -displayfd picks a free display and writes its number once the server accepts clients. -noreset:
# otherwise the server resets each time its last client leaves, as the probe below for the window
# manager may do before openbox has connected.
"$xvfb" -displayfd 3 -screen 0 "${QB_XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt $tries_limit ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY

"$openbox" --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ $tries -gt $tries_limit ] || ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "openbox did not start on $DISPLAY:" >&2
        cat "$work/openbox.log" >&2
        kill -0 "$xvfb_pid" 2>/dev/null || echo "Xvfb has ended:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done

"$@"
rc=$?
for log in "$work"/sanitizer.*; do
    [ -e "$log" ] || continue
    echo "FAILED: a sanitizer report from one of the test's programs:" >&2
    cat "$work"/sanitizer.* >&2
    exit 1
done
exit $rc
