#!/bin/sh
# Dialogs of the real program left with a real click elsewhere: the quick-action picker and the
# edit-button dialog close, store nothing, and leave the window in view mode, where a click types
# into the program the user writes in. The click that closes a dialog reaches nothing behind it.
# Usage (under run_under_xvfb.sh): click_outside_test.sh QUILLBEAM TEXT_SINK PANELS_FILE SCREENSHOT_TOOL
set -u
quillbeam=$1
sink_bin=$2
panels=$3
tool=$4
. "$(dirname "$0")/app_session.sh"

# The first slot holds the comma; the last is empty.
mkdir -p "$work/data/Quillbeam"
prefs="$work/data/Quillbeam/preferences.json"
cat >"$prefs" <<'JSON'
{ "quickActions": "[\"comma\",\"date\",\"time\",\"tab\",\"undo\",\"none\"]" }
JSON
stored_actions() { grep -o '"quickActions": *"[^}]*\]"' "$prefs"; }
actions_before=$(stored_actions)

start_sink "$sink_bin"
# In English, so that the dialogs can be found by their titles.
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
saved="$work/data/Quillbeam/panels.json"
xdotool windowactivate --sync "$sink"
# The notes client, moved clear of the program's windows, so that a click on it lands there.
xdotool windowmove --sync "$sink" 760 300

active_is() { [ "$(xdotool getactivewindow)" = "$1" ]; }
received_is() { [ "$(cat "$work/received.txt" 2>/dev/null)" = "$1" ]; }
# The six slots lie in equal cells between 20-pixel margins across the column's 360 pixels.
slot_x() { echo $((column_left + 20 + 320 / 12 + $1 * 320 / 6)); }
slot_y=$((bar_top + 8 + 16))

# open_picker: a click on the empty last slot, once its picker is in front.
open_picker() {
    xdotool mousemove --window "$win" "$(slot_x 5)" "$slot_y" click 1
    picker=$(wait_for xdotool search --onlyvisible --name '^Quick Action 6$' | head -n 1)
    [ -n "$picker" ] || { echo "FAILED: the picker did not appear"; cat "$work/app.log"; exit 1; }
    wait_until active_is "$picker" || { echo "FAILED: the picker did not take the focus"; exit 1; }
}

# A click in another program closes the picker.
open_picker
xdotool mousemove --window "$sink" 100 100 click 1
wait_until window_gone 'Quick Action 6'
handled
check "a click in the notes client closed the picker" "$(window_gone 'Quick Action 6' && echo gone)" "gone"
check "the stored quick actions are unchanged" "$(stored_actions)" "$actions_before"
# The window manager gives the focus to the clicked client in its own time.
wait_until active_is "$sink"
check "the notes client has the focus" "$(xdotool getactivewindow)" "$sink"
xdotool mousemove --window "$win" "$(slot_x 0)" "$slot_y" click 1
wait_until received_is ", "
check "a slot types into the notes client again" "$(cat "$work/received.txt" 2>/dev/null)" ", "
check "the focus stayed in the notes client" "$(xdotool getactivewindow)" "$sink"

# A click on the program's own window closes it too, and the click does not reach the slot.
open_picker
xdotool mousemove --window "$win" "$(slot_x 0)" "$slot_y" click 1
wait_until window_gone 'Quick Action 6'
handled
check "a click beside the picker closed it" "$(window_gone 'Quick Action 6' && echo gone)" "gone"
check "that click typed nothing" "$(cat "$work/received.txt" 2>/dev/null)" ", "
check "the stored quick actions are still unchanged" "$(stored_actions)" "$actions_before"
wait_until active_is "$sink"
check "the notes client has the focus back" "$(xdotool getactivewindow)" "$sink"

# The edit-button dialog: "Edit Text..." is the first entry of the button's menu.
open_menu_at "195 $((canvas_top + 50))" || { echo "FAILED: the menu was not drawn"; exit 1; }
xdotool key Down Return
dialog=$(wait_for xdotool search --onlyvisible --name '^Edit Button$' | head -n 1)
[ -n "$dialog" ] || { echo "FAILED: the edit-button dialog did not appear"; cat "$work/app.log"; exit 1; }
wait_until active_is "$dialog"
xdotool type --delay 40 "Never saved"
xdotool mousemove --window "$sink" 100 100 click 1
wait_until window_gone 'Edit Button'
handled
check "a click in the notes client closed the dialog" "$(window_gone 'Edit Button' && echo gone)" "gone"
check "the label was not saved" "$(grep -c '"label": "Knee"' "$saved")" "1"
check "nothing typed reached the panel file" "$(grep -c 'Never saved' "$saved")" "0"
xdotool mousemove --window "$win" 195 $((canvas_top + 50)) click 1
wait_until received_is ", knee text"
check "a button types into the notes client again" "$(cat "$work/received.txt" 2>/dev/null)" ", knee text"
check "the focus is in the notes client" "$(xdotool getactivewindow)" "$sink"
finish
