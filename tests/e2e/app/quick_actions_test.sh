#!/bin/sh
# The quick-actions bar of the real program: three clicks on a comma slot type ", , , " into the
# program that has the keyboard focus, and the focus stays there.
# Usage (under run_under_xvfb.sh): quick_actions_test.sh QUILLBEAM TEXT_SINK PANELS_FILE
set -u
quillbeam=$1
sink_bin=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

# The first slot holds the comma; the others keep their defaults.
mkdir -p "$work/data/Quillbeam"
cat >"$work/data/Quillbeam/preferences.json" <<'JSON'
{ "quickActions": "[\"comma\",\"date\",\"time\",\"tab\",\"undo\",\"none\"]" }
JSON

start_sink "$sink_bin"
start_app "$panels" "$quillbeam"
xdotool windowactivate --sync "$sink"

# The bar lies right below the panel tabs: six equal cells between 20-pixel margins across the
# column's 360 pixels, the slots 32 pixels high with 8 pixels above them.
slot_x=$((column_left + 20 + 320 / 12))
slot_y=$((bar_top + 8 + 16))
for click in 1 2 3; do
    xdotool mousemove --window "$win" "$slot_x" "$slot_y" click 1
done

wait_until received_is ", , , "
check "three commas, each followed by a space" "$(cat "$work/received.txt" 2>/dev/null)" ", , , "
check "the focus stayed in the notes client" "$(xdotool getactivewindow)" "$sink"
finish
