#!/bin/sh
# The canvas menu and the edit-button dialog of the real program, driven with real pointer and key
# events while another program holds the focus: a colour chosen from the menu reaches the panel
# file, the compact colour picker takes typed channels and gives nothing on Escape, and a label
# typed into the dialog in view mode is saved while the focus goes back to the program the user
# writes in.
# Usage (under run_under_xvfb.sh): canvas_menu_test.sh QUILLBEAM TEXT_SINK PANELS_FILE SCREENSHOT_TOOL
set -u
quillbeam=$1
sink_bin=$2
panels=$3
tool=$4
. "$(dirname "$0")/app_session.sh"

start_sink "$sink_bin"
# In English, so that the dialog can be found by its title.
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
saved="$work/data/Quillbeam/panels.json"
saved_has() { grep -q "$1" "$saved"; }
# open_menu: a right-click on the button, once its menu is drawn.
open_menu() {
    open_menu_at "195 $((canvas_top + 50))" || { echo "FAILED: no menu was drawn"; exit 1; }
}
# open_colours: Color, the third entry of the open menu, opens its colours on Blue.
open_colours() {
    open_submenu Down Down Right || { echo "FAILED: the colours were not drawn"; exit 1; }
}

xdotool windowactivate --sync "$sink"

# The menu takes the keys while it is open: Down twice reaches Color, Right opens its colours on
# Blue, four more Downs reach Red.
open_menu
open_colours
xdotool key Down Down Down Down Return
wait_until saved_has '"colorHex": "#EF4444"'
check "Red from the menu reached panels.json" "$(grep -c '"colorHex": "#EF4444"' "$saved")" "1"
check "the menu left the focus in the notes client" "$(xdotool getactivewindow)" "$sink"

# Custom... lies under the eight colours and a divider. The compact picker opens 300 pixels wide
# within its 12-pixel margins, with the keyboard on its red field.
open_custom_colour() {
    open_menu
    open_colours
    xdotool key Down Down Down Down Down Down Down Down Return
    picker=$(wait_for xdotool search --onlyvisible --name '^Pick a color$' | head -n 1)
    [ -n "$picker" ] || { echo "FAILED: the colour picker did not appear"; cat "$work/app.log"; exit 1; }
    wait_until active_is "$picker" || { echo "FAILED: the colour picker did not take the focus"; exit 1; }
}
active_is() { [ "$(xdotool getactivewindow)" = "$1" ]; }
picker_width() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p'; }

# Escape in a field closes it and changes nothing.
open_custom_colour
check "the picker is 300 pixels wide in its margins" "$(picker_width "$picker")" "324"
xdotool key ctrl+a type --delay 40 "16"
xdotool key Escape
wait_until window_gone 'Pick a color'
handled
check "Escape closed the picker" "$(window_gone 'Pick a color' && echo gone)" "gone"
check "Escape changed no colour" "$(grep -c '"colorHex": "#EF4444"' "$saved")" "1"

# Red, green and blue typed into their fields and Enter select exactly that colour.
open_custom_colour
xdotool key ctrl+a type --delay 40 "16"
xdotool key Tab ctrl+a type --delay 40 "185"
xdotool key Tab ctrl+a type --delay 40 "129"
xdotool key Return
wait_until saved_has '"colorHex": "#10B981"'
check "the typed colour reached panels.json" "$(grep -c '"colorHex": "#10B981"' "$saved")" "1"
sink_active() { [ "$(xdotool getactivewindow)" = "$sink" ]; }
wait_until sink_active
check "the picker gave the focus back to the notes client" "$(xdotool getactivewindow)" "$sink"

# Edit Text... is the first entry; the dialog opens with the label selected.
open_menu
xdotool key Down Return
dialog=$(wait_for xdotool search --onlyvisible --name '^Edit Button$' | head -n 1)
[ -n "$dialog" ] || { echo "FAILED: the edit-button dialog did not appear"; cat "$work/app.log"; exit 1; }
dialog_active() { [ "$(xdotool getactivewindow)" = "$dialog" ]; }
wait_until dialog_active
check "the dialog has the focus while it is open" "$(xdotool getactivewindow)" "$dialog"
xdotool type --delay 40 "Hip left"
xdotool key Return
wait_until saved_has '"label": "Hip left"'
check "the typed label reached panels.json" "$(grep -c '"label": "Hip left"' "$saved")" "1"
check "the output was left as it was" "$(grep -c '"output": "knee text"' "$saved")" "1"
wait_until sink_active
check "the notes client has the focus back" "$(xdotool getactivewindow)" "$sink"

# View mode again: a click types into the notes client and leaves the focus there.
xdotool mousemove --window "$win" 195 $((canvas_top + 50)) click 1
wait_until received_is "knee text"
check "a click types into the notes client again" "$(cat "$work/received.txt" 2>/dev/null)" "knee text"
check "the focus stayed in the notes client" "$(xdotool getactivewindow)" "$sink"
finish
