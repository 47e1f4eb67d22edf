#!/bin/sh
# Runs `make run` as a new user would, on a private Xvfb with openbox, and passes once the program's
# window is shown and the program ends cleanly when it is closed. CI runs it after the build, so the
# README's first command and the build's output cannot drift apart.
# Usage: scripts/check-make-run.sh [build folder]
set -u
cd "$(dirname "$0")/.."
build=${1:-build}

if [ "${QB_MAKE_RUN_INNER:-}" != 1 ]; then
    QB_MAKE_RUN_INNER=1 exec sh tests/e2e/window/run_under_xvfb.sh "$(command -v Xvfb)" \
        "$(command -v openbox)" sh "$0" "$build"
fi

work=$(mktemp -d)
make_pid=
cleanup() {
    [ -n "$make_pid" ] && kill "$make_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A fresh support folder: the first start as a new user meets it.
XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb make run BUILD_DIR="$build" >"$work/make.log" 2>&1 &
make_pid=$!

# The window is awaited for as long as make may still be checking the build (it has nothing to
# build after CI's build stage): up to 120 s, polled every 0.1 s.
win=
tries=0
while [ -z "$win" ]; do
    if ! kill -0 "$make_pid" 2>/dev/null || [ $tries -ge 1200 ]; then
        echo "FAILED: \`make run\` showed no Quillbeam window:"
        cat "$work/make.log"
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
    win=$(xdotool search --onlyvisible --name '^Quillbeam$' 2>/dev/null | head -n 1)
done
echo "ok: \`make run\` shows the window ($(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'))"

# Closing the window as a user does (the window manager's Alt+F4, which asks the program to close
# it; `xdotool windowclose` would destroy the window under the program instead) ends the program,
# and make with it, successfully. The key is sent once the program has handled what its first show
# brought it (the event barrier of the end-to-end tests).
barrier="$build/tests/e2e/window/qb_event_barrier"
[ -x "$barrier" ] && "$barrier" "$win"
xdotool windowactivate --sync "$win" key alt+F4
tries=0
while kill -0 "$make_pid" 2>/dev/null; do
    if [ $tries -ge 300 ]; then
        echo "FAILED: the program did not end when its window was closed:"
        cat "$work/make.log"
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
wait "$make_pid"
rc=$?
make_pid=
if [ $rc -ne 0 ]; then
    echo "FAILED: \`make run\` ended with status $rc:"
    cat "$work/make.log"
    exit 1
fi
echo "ok: \`make run\` ended cleanly when the window was closed"
