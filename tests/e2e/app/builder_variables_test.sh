#!/bin/sh
# The panel builder's variables table in the real program shows the time of each redraw: with the
# table open, the clock moved and the builder redrawn by a real click (a category, the A-Z sort),
# the rows of {{time}}, {{datetime}} and the rest show what a table opened afresh at that time
# shows, and no longer what they showed before the clock moved. The clock is the test build's
# (QB_TEST_CLOCK_FILE), pinned so that no minute passes between two looks. What the rows show is
# read from screenshots of their Output column: the same time drawn in the same cell gives the same
# pixels.
# Usage (under run_under_xvfb.sh): builder_variables_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

# In the 889 x 796 window with the builder open: the Variables bar closed and open, the categories
# All and Typing, the A-Z sort switch, and the Output column of the rows on screen.
bar_closed="720 770"
bar_open="720 510"
all_category="428 109"
typing_category="428 142"
sort_switch="605 98"
outputs="672,555,110,225"
click() {
    click_at "$1"
    xdotool mousemove 0 0
}
# shown NAME: the Output column once the window has settled, kept as NAME.txt.
shown() {
    "$tool" grab "$win" "$work/$1.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
    "$tool" print "$work/$1.png" "$outputs" >"$work/$1.txt"
}
same() { cmp -s "$work/$1.txt" "$work/$2.txt" && echo same || echo different; }

echo "2026-12-17T09:05:00Z" >"$work/clock"
xdotool mousemove 0 0
start_app "$panels" env QB_TEST_CLOCK_FILE="$work/clock" LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
click_switch
wait_tries 50 has_geometry 769x796 || { echo "FAILED: no inspector (the window is $(geometry))"; exit 1; }
click_footer $((36 + 18))
wait_tries 50 has_geometry 889x796 || { echo "FAILED: no panel builder (the window is $(geometry))"; exit 1; }
xdotool mousemove 0 0
click "$bar_closed"
shown opened

# Each case: the time the clock moves to, and the click that redraws the builder.
before=opened
while read -r time at; do
    echo "2026-12-17T$time:00Z" >"$work/clock"
    click "$at"
    shown "redrawn-$time"
    # Closed (once faded out, the bar is back at the bottom) and opened again: the rows as a table
    # opened at this time shows them.
    click "$bar_open"
    "$tool" grab "$win" "$work/closed.png" >/dev/null
    click "$bar_closed"
    shown "fresh-$time"
    check "at $time the redrawn table shows the current values" "$(same "redrawn-$time" "fresh-$time")" "same"
    check "at $time the rows changed with the clock" "$(same "$before" "redrawn-$time")" "different"
    before="fresh-$time"
done <<EOF
09:47 $typing_category
13:02 $all_category
18:30 $sort_switch
EOF
finish
