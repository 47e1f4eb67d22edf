#!/bin/sh
# A click on a button of the real program types its expanded output into the program that has the
# keyboard focus, exactly, and the focus stays there.
# Usage (under run_under_xvfb.sh): click_to_output_test.sh QUILLBEAM TEXT_SINK PANELS_FILE
set -u
quillbeam=$1
sink_bin=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

start_sink "$sink_bin"
start_app "$panels" "$quillbeam"

xdotool windowactivate --sync "$sink"
# The one button, 100 pixels high, fills the top of the canvas below the quick-actions bar.
xdotool mousemove --window "$win" 195 $((canvas_top + 50)) click 1

expected="Seen $(date +%Y): ß ü € — ok $private_marker"
wait_until received_is "$expected"
check "the button's expanded output arrived exactly" "$(cat "$work/received.txt" 2>/dev/null)" "$expected"
check "the focus stayed in the notes client" "$(xdotool getactivewindow)" "$sink"
finish
