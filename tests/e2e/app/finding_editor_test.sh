#!/bin/sh
# A finding added to an empty interactive panel through the inspector with real clicks and keys:
# Add, Add Finding, the pencil, then in the finding editor a name typed, Critical Item switched on
# and the input type set to Yes/No by keys, and Save. The finding reaches panels.json and the
# findings view at once; answered there, reviewed and inserted, it arrives in the notes client's
# summary among the critical items.
# Usage (under run_under_xvfb.sh): finding_editor_test.sh QUILLBEAM TEXT_SINK PANELS_FILE
set -u
quillbeam=$1
sink_bin=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

# Window positions in the 769 x 796 window of edit mode: the mode switch; in the inspector scrolled
# to its end, the findings list's Add and the first row's pencil; in the column, the first finding's
# Yes, the footer's Review and the review card's Insert; in the finding editor, its Save.
switch_at="360 768"
add_at="664 342"
pencil_at="664 384"
yes_at="58 131"
save_at="551 611"
review_at="330 729"
insert_at="286 629"


start_sink "$sink_bin"
start_app "$panels" "$quillbeam"
# --sync returns once the notes client is the active window, the one the program reads as the
# target when it inserts.
xdotool windowactivate --sync "$sink"

click_at "$switch_at"
wait_until window_has_size "$win" 769x796 ||
    { echo "FAILED: the inspector did not open"; failures=$((failures + 1)); finish; }
handled
xdotool mousemove --window "$win" 580 400
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    xdotool click 5
done
handled

# Add, then the menu's first entry by keys.
click_at "$add_at"
xdotool key Down Return
wait_until grep -q '"testName": "New Finding"' "$work/data/Quillbeam/panels.json" ||
    { echo "FAILED: the new finding is not in panels.json"; failures=$((failures + 1)); finish; }
echo "ok: the new finding is saved"

click_at "$pencil_at"
dialog=$(wait_for xdotool search --onlyvisible --name '^Befund bearbeiten$' | head -n 1)
[ -n "$dialog" ] || { echo "FAILED: no finding editor"; failures=$((failures + 1)); finish; }
dialog_active() { [ "$(xdotool getactivewindow)" = "$dialog" ]; }
wait_until dialog_active
check "the finding editor has the keyboard focus" "$(xdotool getactivewindow)" "$dialog"
xdotool key ctrl+a
xdotool type --delay 30 "Tremor"
# Description, tally category, then Critical Item; Reverse Score, then the input type.
xdotool key Tab Tab Tab space Tab Tab Down Down
handled
xdotool mousemove --window "$dialog" $save_at click 1
wait_until grep -q '"failingAnswer": null' "$work/data/Quillbeam/panels.json" ||
    { echo "FAILED: the edited finding is not in panels.json"; failures=$((failures + 1)); finish; }
grep -q '"testName": "Tremor"' "$work/data/Quillbeam/panels.json" && grep -q '"isCritical": true' "$work/data/Quillbeam/panels.json" &&
    echo "ok: the edited finding is saved" || { echo "FAILED: name or critical flag not saved"; failures=$((failures + 1)); }
check "the editor closed on Save" "$(xdotool search --onlyvisible --name '^Befund bearbeiten$' | head -n 1)" ""

expected=$(printf '%s\n' "Screening Assessment" "" "Criteria Absent: 1 / 1" "" "⚠️ Critical Items Flagged:" "  • Tremor")
click_at "$yes_at"
click_at "$review_at"
click_at "$insert_at"
wait_until received_is "$expected"
check "the summary names the new finding" "$(cat "$work/received.txt" 2>/dev/null)" "$expected"
check "nothing was typed into our own window" "$(grep -c "Sending into another program's window failed" "$work/app.log")" "0"
finish
