#!/bin/sh
# The panel builder of the real program on templates from disk: a chip whose colour is written
# "##00FF00" shows green, and the pointer resting on a chip whose output is 100,000 characters long
# brings a tooltip that fits on the screen.
# Usage (under run_under_xvfb.sh): builder_content_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

add_template Green <<'JSON'
{ "title": "Green", "buttons": [ { "label": "Green", "output": "green text", "width": 100.0,
  "height": 40.0, "colorHex": "##00FF00", "textColorHex": "#000000" } ] }
JSON
# The long chip is the only magenta on the screen; its output has no space to break it at.
{
    printf '{ "title": "Long", "buttons": [ { "label": "Long", "output": "'
    awk 'BEGIN { for (i = 0; i < 100000; i++) printf "x" }'
    printf '", "width": 100.0, "height": 40.0, "colorHex": "#ff00ff", "textColorHex": "#ff00ff" } ] }\n'
} | add_template Long

open_builder "$tool" "$panels" "$quillbeam"

"$tool" grab "$win" "$work/builder.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
green=$("$tool" find "$work/builder.png" '#00ff00~8' | grep -E '^[0-9]+,[0-9]+,[0-9]+,[0-9]+$')
check "the '##00FF00' chip is green" "${green:+found}" "found"

chip=$("$tool" find "$work/builder.png" '#ff00ff') || { echo "FAILED: no long chip"; finish; }
IFS=, read -r chip_x chip_y chip_w chip_h <<EOF
$chip
EOF
# Tooltips are windows of their own, children of the root: the one that was not there before.
our_windows() { xwininfo -root -children | grep '("quillbeam"' | awk '{ print $1 }' | sort; }
before=$(our_windows)
xdotool mousemove --window "$win" $((chip_x + chip_w / 2)) $((chip_y + chip_h / 2))
handled
xdotool mousemove --window "$win" $((chip_x + chip_w / 2 + 1)) $((chip_y + chip_h / 2))
# A new window can be short-lived (Qt may replace a tooltip as the pointer moves): the one measured
# is one that is still there and shown when asked.
shown_new_window() {
    for id in $(our_windows | grep -vxF "$before"); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            xwininfo -id "$id"
            return 0
        fi
    done
}
handled
info=$(wait_for shown_new_window)
[ -n "$info" ] || { echo "FAILED: no tooltip over the long chip"; failures=$((failures + 1)); finish; }
field() { echo "$info" | sed -n "s/^ *$1: *\(-*[0-9]*\).*/\1/p"; }
x=$(field 'Absolute upper-left X')
y=$(field 'Absolute upper-left Y')
w=$(field Width)
h=$(field Height)
screen=$(xwininfo -root | sed -n 's/.*-geometry \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
screen_w=${screen% *}
screen_h=${screen#* }
echo "tooltip: ${w}x$h at $x,$y on ${screen_w}x$screen_h"
check "the tooltip fits the screen" \
    "$([ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ] &&
        echo fits)" "fits"
finish
