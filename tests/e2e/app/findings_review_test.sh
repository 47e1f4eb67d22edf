#!/bin/sh
# An interactive panel named on the command line, answered by real clicks, reviewed and inserted:
# the notes client receives exactly the summary and keeps the focus. Once more in edit mode, where
# a click gives our own window the focus: the summary still goes to the notes client, never into
# our window.
# Usage (under run_under_xvfb.sh): findings_review_test.sh QUILLBEAM TEXT_SINK PANELS_FILE PANEL_FILE
set -u
quillbeam=$1
sink_bin=$2
panels=$3
assessment=$4
. "$(dirname "$0")/app_session.sh"

# Window positions of the controls in the 389 x 796 window (the imported panel is selected): the
# first finding's Yes, the second finding's stepper 2, the footer's Review and Reset, the review
# card's Insert, and the mode switch.
yes_at="58 131"
two_at="128 210"
review_at="330 729"
reset_at="320 703"
insert_at="286 629"
switch_at="360 768"


expected=$(printf '%s\n' "Reflexes Assessment" "" "Grade Score: 2" "Graded: 1 / 1" "Criteria Absent: 1 / 1" \
    "Combined Score: 3" "" "⚠️ Critical Items Flagged:" "  • Babinski" "" "Clinical Rationale:" \
    "  • Babinski: Upgoing toe: upper motor neuron." "" "Seen — ü $private_marker")

start_sink "$sink_bin"
start_app "$panels" "$quillbeam" "$assessment"
# --sync returns once the notes client is the active window, the one the program reads as the
# target when it inserts.
xdotool windowactivate --sync "$sink"

# View mode: clicks on the window leave the focus in the notes client.
click_at "$yes_at"
click_at "$two_at"
click_at "$review_at"
check "the review leaves the focus in the notes client" "$(xdotool getactivewindow)" "$sink"
click_at "$insert_at"
wait_until received_is "$expected"
check "the summary arrived exactly (view mode)" "$(cat "$work/received.txt" 2>/dev/null)" "$expected"
check "the focus stayed in the notes client" "$(xdotool getactivewindow)" "$sink"

# Edit mode: the first click on the switch gives our window the focus.
click_at "$reset_at"
sink_command clear
click_at "$switch_at"
ours_active() { [ "$(xdotool getactivewindow)" = "$win" ]; }
wait_until ours_active
check "edit mode gave our window the focus" "$(xdotool getactivewindow)" "$win"
click_at "$yes_at"
click_at "$two_at"
click_at "$review_at"
click_at "$insert_at"
wait_until received_is "$expected"
check "the summary arrived exactly (edit mode)" "$(cat "$work/received.txt" 2>/dev/null)" "$expected"
check "the notes client was brought back to the front" "$(xdotool getactivewindow)" "$sink"
check "nothing was typed into our own window" "$(grep -c "Sending into another program's window failed" "$work/app.log")" "0"
finish
