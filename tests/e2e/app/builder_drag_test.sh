#!/bin/sh
# The panel builder of the real program: a template chip dragged with real pointer events onto the
# canvas becomes a button where the chip was dropped, and reaches the panel file when editing ends.
# Usage (under run_under_xvfb.sh): builder_drag_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

# One template whose chip is the only magenta on the screen.
add_template Drag <<'JSON'
{ "title": "Drag", "buttons": [ { "label": "Dragged", "output": "dragged text", "width": 100.0,
  "height": 40.0, "colorHex": "#ff00ff", "textColorHex": "#ff00ff" } ] }
JSON
saved="$work/data/Quillbeam/panels.json"

open_builder "$tool" "$panels" "$quillbeam"

"$tool" grab "$win" "$work/builder.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
chip=$("$tool" find "$work/builder.png" '#ff00ff') || { echo "FAILED: no template chip"; exit 1; }
IFS=, read -r chip_x chip_y chip_w chip_h <<EOF2
$chip
EOF2
check "the chip has the standard preset's size" "${chip_w}x$chip_h" "60x30"
# Edit mode has no quick-actions bar: the canvas sits at its edit-mode place.
ox=$canvas_left
oy=$edit_canvas_top

# Grabbed 10 pixels right of and 5 below its corner, the chip is dropped with its corner at
# (150, 300) of the canvas: centred there, the 60 x 30 button starts at (120, 285), snapped (120, 290).
grab_x=$((chip_x + 10))
grab_y=$((chip_y + 5))
drop_x=$((ox + 150 + 10))
drop_y=$((oy + 300 + 5))
xdotool mousemove --window "$win" "$grab_x" "$grab_y" mousedown 1
step=1
while [ $step -le 12 ]; do
    xdotool mousemove --window "$win" $((grab_x + (drop_x - grab_x) * step / 12)) \
        $((grab_y + (drop_y - grab_y) * step / 12))
    handled
    step=$((step + 1))
done
xdotool mouseup 1
# The drop ends with the new button drawn on the canvas, selected, its magenta lightened (the chip
# stays in the builder, right of the canvas).
"$tool" wait "$win" "$ox,$oy,360,640" '#f249f2~6' 1000 >/dev/null ||
    echo "note: no dropped button drawn on the canvas"

# Closing the builder (the header's last button, at the window's top right) ends editing, which
# writes the panel file.
xdotool mousemove --window "$win" 860 28 click 1
wait_tries 50 has_geometry 389x796 || echo "FAILED: the builder did not close (the window is $(geometry))"
dragged_has() { grep -A5 '"label": "Dragged"' "$saved" | grep -q "$1"; }
wait_until dragged_has '"x": 120.0'
check "the dropped button's x" "$(grep -A5 '"label": "Dragged"' "$saved" | sed -n 's/.*"x": \(.*\),/\1/p')" "120.0"
check "the dropped button's y" "$(grep -A5 '"label": "Dragged"' "$saved" | sed -n 's/.*"y": \(.*\),/\1/p')" "290.0"
check "the dropped button's size" "$(grep -A7 '"label": "Dragged"' "$saved" | sed -n 's/.*"width": \(.*\),/\1/p')" "60.0"
check "the dropped button's output" "$(grep -c '"output": "dragged text"' "$saved")" "1"
finish
