#!/bin/sh
# The real program restarted on the same display, the root's active window still naming the window
# of the run before, whose id the X server gives the new window: the summary of an interactive
# panel, inserted with nothing of another program seen in front since, is refused with the
# instruction to click into the notes (never taken as another program's window, brought forward
# and failed on). Once the user has clicked into a Tk text field, the summary arrives there.
# Usage (under run_under_xvfb.sh): own_window_test.sh QUILLBEAM ACTIVE_WINDOW_TOOL SCREENSHOT_TOOL
#                                  PANELS_FILE PANEL_FILE TK_SINK
set -u
quillbeam=$1
active_tool=$2
tool=$3
panels=$4
assessment=$5
tk_sink=$6
. "$(dirname "$0")/app_session.sh"

# Window positions in the 389 x 796 window (the imported panel is selected), as in the findings
# review test: the first finding's Yes, the second finding's stepper 2, Review and the card's Insert.
yes_at="58 131"
two_at="128 210"
review_at="330 729"
insert_at="286 629"

# Each start imports the panel file named on the command line; the second names its copy "(2)".
expected=$(printf '%s\n' "Reflexes (2) Assessment" "" "Grade Score: 2" "Graded: 1 / 1" "Criteria Absent: 1 / 1" \
    "Combined Score: 3" "" "⚠️ Critical Items Flagged:" "  • Babinski" "" "Clinical Rationale:" \
    "  • Babinski: Upgoing toe: upper motor neuron." "" "Seen — ü $private_marker")

# The notes: a Tk text field, fed commands through a pipe, away from where the program's window is
# placed. It is there before the program, so the window manager falls back to it when the program
# ends.
mkfifo "$work/tk.commands"
sleep 600 >"$work/tk.commands" & pids="$pids $!"
wish "$tk_sink" "$work/tk.out" <"$work/tk.commands" >"$work/tk.log" 2>/dev/null & pids="$pids $!"
tk_started() { grep -q '^ready' "$work/tk.log"; }
wait_tries 300 tk_started || { echo "FAILED: the Tk text field did not start"; exit 1; }
tk=$(wait_for xdotool search --onlyvisible --name '^tk text$' | head -n 1)
xdotool windowmove --sync "$tk" 0 100
tk_text() {
    answers=$(grep -c . "$work/tk.log")
    echo save >"$work/tk.commands"
    tk_answered() { [ "$(grep -c . "$work/tk.log")" -gt "$answers" ]; }
    wait_until tk_answered && cat "$work/tk.out"
}
tk_holds() { [ "$(tk_text)" = "$1" ]; }

# launch_quietly: the program on the data folder, with no other X client connecting while it
# starts (the polls of start_app would), so that each start is given the same client slot and its
# window the same id; waited for through its start-up trace, which is a file.
launch_quietly() {
    keep_app_log
    XDG_DATA_HOME="$work/data" QT_LOGGING_RULES="quillbeam.app.startup.info=true" \
        "$quillbeam" "$assessment" >"$work/app.log" 2>&1 &
    app=$!
    pids="$pids $app"
    wait_tries 200 grep -q '^quillbeam.app.startup: first frame' "$work/app.log" ||
        { echo "FAILED: the program drew no first frame"; cat "$work/app.log"; exit 1; }
    win=$(wait_for xdotool search --onlyvisible --name '^Quillbeam$' | head -n 1)
    [ -n "$win" ] || { echo "FAILED: no Quillbeam window"; cat "$work/app.log"; exit 1; }
    wait_tries 100 window_has_size "$win" 389x796
    handled
}

mkdir -p "$work/data/Quillbeam"
cp "$panels" "$work/data/Quillbeam/panels.json"
echo complete >"$work/data/Quillbeam/.migration_v1_complete"
xdotool mousemove 0 0
launch_quietly
before=$win
kill "$app"
wait "$app" 2>/dev/null
wait_until window_gone Quillbeam
# What a window manager can leave behind: the ended program's window still named as the active one.
"$active_tool" set "$before" || { echo "FAILED: the root's active window could not be written"; exit 1; }
launch_quietly
check "the new window has the id of the one before" "$win" "$before"

click_at "$yes_at"
click_at "$two_at"
click_at "$review_at"
click_at "$insert_at"
refused() { grep -q "No window of another program to insert the summary into" "$work/app.log"; }
failed() { grep -q "Sending into another program's window failed" "$work/app.log"; }
answered() { refused || failed; }
wait_until answered
log_count() { grep -c "$1" "$work/app.log"; }
check "the insert asks for a click into the notes" "$(log_count "No window of another program")" "1"
check "the insert was not tried on our own window" "$(log_count "Sending into another program's window failed")" "0"
check "the red notice bar shows" \
    "$("$tool" wait "$win" "$((column_left + 180)),0,1,796" '#f44336' 11 >/dev/null && echo shown)" "shown"
check "nothing reached the notes" "$(tk_text)" ""

# The user clicks into the notes, then presses Review and Insert again.
xdotool mousemove --window "$tk" 100 100 click 1
tk_active() { [ "$(xdotool getactivewindow)" = "$tk" ]; }
wait_until tk_active
check "the click gave the notes the focus" "$(xdotool getactivewindow)" "$tk"
click_at "$review_at"
click_at "$insert_at"
wait_until tk_holds "$expected"
check "the summary arrived exactly in the notes" "$(tk_text)" "$expected"
check "no insert failed" "$(log_count "Sending into another program's window failed")" "0"
finish
