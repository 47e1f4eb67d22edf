#!/bin/sh
# Starts the real program beside another X client and checks the first window as a user meets it:
# its size, title and on-top state, and that a click on it leaves the keyboard focus where it was.
# Usage (under run_under_xvfb.sh): startup_test.sh QUILLBEAM FOCUS_HOLDER
set -u
quillbeam=$1
holder_bin=$2

. "$(dirname "$0")/app_session.sh"

"$holder_bin" & pids="$pids $!"
holder=$(wait_for xdotool search --name '^qb-focus-holder$' | head -n 1)
if [ -z "$holder" ]; then
    echo "FAILED: the focus holder did not appear"
    exit 1
fi

# A desktop starts programs under a umask of 022; an older version left the support folder 0755.
mkdir -p "$work/data/Quillbeam" && chmod 755 "$work/data/Quillbeam"
(umask 022 && XDG_DATA_HOME="$work/data" exec "$quillbeam") >"$work/app.log" 2>&1 & pids="$pids $!"
win=$(wait_for xdotool search --onlyvisible --name '^Quillbeam$' | head -n 1)
if [ -z "$win" ]; then
    echo "FAILED: no Quillbeam window"
    cat "$work/app.log"
    exit 1
fi

# The first show is not awaited by start-up: wait for the window to settle at its size.
wait_tries 100 window_has_size "$win" 389x796
check "window size on a 1024-pixel-high display" "$(geometry)" "389x796"
check "title" "$(xprop -id "$win" WM_NAME | sed 's/.*= //')" '"Quillbeam"'
wait_for sh -c "xprop -id $win _NET_WM_STATE | grep _NET_WM_STATE_ABOVE" >/dev/null
check "always on top" "$?" "0"
# The window manager and the task switchers show the program's own icon, drawn in several sizes.
check "window icon offered" "$(xprop -id "$win" _NET_WM_ICON | grep -c 'Icon (128 x 128)')" "1"
check "support folder made" "$(test -d "$work/data/Quillbeam" && echo yes)" "yes"
wait_tries 100 test -f "$work/data/Quillbeam/panels.json"
check "nothing in the support folder open to others" \
    "$(find "$work/data/Quillbeam" -perm /077 -printf '%m %P\n')" ""

# The user clicks into the notes program, then on Quillbeam: the notes keep the focus.
xdotool windowactivate --sync "$holder"
check "notes program in front" "$(xdotool getactivewindow)" "$holder"
xdotool mousemove --window "$win" 150 300 click 1
# A focus change would follow the click within a few event-loop turns. What is checked is that
# nothing happens, and no event marks the moment it would have: a fixed wait is the only way.
sleep 0.5
check "focus after a click on Quillbeam" "$(xdotool getactivewindow)" "$holder"

# Closing the window ends the program.
xdotool windowclose "$win" 2>/dev/null || xdotool key --window "$win" alt+F4
wait_tries 50 window_gone Quillbeam
check "window closed" "$(xdotool search --onlyvisible --name '^Quillbeam$' 2>/dev/null)" ""

finish
