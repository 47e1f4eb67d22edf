#!/bin/sh
# Screenshots of the real window in view mode, in edit mode and with a button selected, checked for
# the colours that show each state, and kept in OUT_DIR (start.png, edit-mode.png, selection.png).
# Usage (under run_under_xvfb.sh): screenshots_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE OUT_DIR
set -u
quillbeam=$1
tool=$2
panels=$3
out=$4

here=$(dirname "$0")
. "$here/app_session.sh"

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# check_image WHAT IMAGE CHECK...: the tool prints what differs.
check_image() {
    what=$1
    shift
    if "$tool" check "$@"; then
        echo "ok: $what"
    else
        fail "$what (see $out/${1##*/})"
    fi
}

# The buttons of the fixture: x y width height colour.
pulse="20 20 150 60 #ef4444"
chest="190 20 150 60 #22c55e"
follow="20 100 320 80 #f59e0b"

# expected COLOUR LIGHTENING [BLACK_OPACITY]: a button's body at rest with settings at their
# defaults: the colour muted (saturation x 0.7, value - 0.05), moved towards white by LIGHTENING,
# then under black at BLACK_OPACITY (a thin border over the body).
expected() {
    awk -v hex="$1" -v lighten="$2" -v shade="${3:-0}" '
    function byte(s) { return index("0123456789abcdef", substr(s, 1, 1)) * 16 + index("0123456789abcdef", substr(s, 2, 1)) - 17 }
    function clamp(v) { return v < 0 ? 0 : (v > 1 ? 1 : v) }
    function out(c) { c = (c + (1 - c) * lighten) * (1 - shade); return int(c * 255 + 0.5) }
    BEGIN {
        hex = tolower(hex)
        r = byte(substr(hex, 2, 2)) / 255; g = byte(substr(hex, 4, 2)) / 255; b = byte(substr(hex, 6, 2)) / 255
        max = r; if (g > max) max = g; if (b > max) max = b
        min = r; if (g < min) min = g; if (b < min) min = b
        v = max; s = max > 0 ? (max - min) / max : 0; h = 0
        if (max > min) {
            if (max == r) h = (g - b) / (max - min)
            else if (max == g) h = 2 + (b - r) / (max - min)
            else h = 4 + (r - g) / (max - min)
            if (h < 0) h += 6
        }
        s = clamp(s * 0.7); v = clamp(v - 0.05)
        i = int(h); f = h - i
        p = v * (1 - s); q = v * (1 - s * f); t = v * (1 - s * (1 - f))
        if (i == 0) { r = v; g = t; b = p } else if (i == 1) { r = q; g = v; b = p }
        else if (i == 2) { r = p; g = v; b = t } else if (i == 3) { r = p; g = q; b = v }
        else if (i == 4) { r = t; g = p; b = v } else { r = v; g = p; b = q }
        printf "#%02x%02x%02x\n", out(r), out(g), out(b)
    }'
}

# Window positions of a button from the canvas corner: its left, top, right and bottom edges and a
# row across it, between grid lines and clear of its centred label.
place() {
    set -- $1
    bx=$((ox + $1))
    by=$((oy + $2))
    bmid=$((by + $4 / 2 + 5))
    bright=$((bx + $3))
    bbottom=$((by + $4))
    bcolour=$5
}

# The canvas's top-left corner in a screenshot, found by its grid (lighter in view mode).
canvas_origin() {
    corner=$("$tool" grid "$1" "$2") || return 1
    ox=${corner%,*}
    oy=${corner#*,}
}

# grab_until IMAGE MODE ARGS...: grabs the window until the tool's MODE (check or grid) passes on
# it, so the repaint after a click has arrived; at most about 4 s (times the time scale). The last
# grab stays in IMAGE.
grab_until() {
    image=$1
    mode=$2
    shift 2
    tries=0
    while [ $tries -lt $((20 * time_scale)) ]; do
        "$tool" grab "$win" "$image" >/dev/null || return 1
        "$tool" "$mode" "$image" "$@" >/dev/null && return 0
        tries=$((tries + 1))
    done
    return 1
}

# Checks read the test's own copies, so a run beside another one never reads a half-written file.
start=$work/start.png
edit=$work/edit-mode.png
selection=$work/selection.png
keep() { cp "$1" "$out/"; }

mkdir -p "$out"
rm -f "$out/start.png" "$out/edit-mode.png" "$out/selection.png"

# The pointer stays off the window: a hovered button is lighter.
xdotool mousemove 0 0
start_app "$panels" "$quillbeam"

# View mode: the tool waits for the first frames to settle.
"$tool" grab "$win" "$start" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
keep "$start"
check_image "window size" "$start" size=389x796
canvas_origin "$start" '#fafafa~2' || { echo "FAILED: no view-mode grid in $out/start.png"; exit 1; }
echo "canvas at $ox,$oy in view mode"
if "$tool" check "$start" "$((ox + 5)),$((oy + 305))=#000000" >/dev/null; then
    fail "the checker passed a wrong colour"
fi
check_image "canvas and the space around it white" "$start" "$((ox + 185)),$((oy + 305))=#ffffff" \
    "$((ox + 185)),$((oy + 642))=#ffffff" "2,400=#ffffff"
for button in "$pulse" "$chest" "$follow"; do
    place "$button"
    rest=$(expected "$bcolour" 0.18)
    # No border at rest: the body's colour reaches its left edge.
    check_image "$bcolour muted and lightened at rest, no border" "$start" \
        "$((bx + 10)),$bmid=$rest~2" "$bx,$bmid=$rest~2" "$((bx - 1)),$bmid=#ffffff"
done

# Edit mode through the footer's switch. The inspector opens beside the column, which stays where
# it was; the quick-actions bar goes, so the canvas moves up by what it gave the bar, and the grid's
# first line there turns to the edit-mode grey.
click_switch
oy=$((oy - (canvas_top - edit_canvas_top)))
grab_until "$edit" check size=769x796 "$ox,$((oy + 5))=#f6f6f6~2"
in_edit_mode=$?
keep "$edit"
if [ $in_edit_mode -ne 0 ]; then
    fail "no edit-mode grid after a click on the switch (see $out/edit-mode.png)"
    cat "$work/app.log"
    exit 1
fi
for button in "$pulse" "$chest" "$follow"; do
    place "$button"
    check_image "$bcolour muted, not lightened, 1 px black border at 10 %, no handles" "$edit" \
        "$((bx + 10)),$bmid=$(expected "$bcolour" 0)~2" "$((bx + 1)),$bmid=$(expected "$bcolour" 0)~2" \
        "$bx,$bmid=$(expected "$bcolour" 0 0.1)~2" "$((bx - 3)),$((by - 3))=#ffffff"
done

# A click on the first button selects it.
place "$pulse"
xdotool mousemove --window "$win" $((bx + 75)) $((by + 45)) click 1
grab_until "$selection" check "$((bx - 3)),$((by - 3))=#2196f3~2"
selected=$?
keep "$selection"
if [ $selected -ne 0 ]; then
    fail "no handles after a click on a button in edit mode (see $out/selection.png)"
fi
check_image "selected: 2 px blue border over the muted body" "$selection" "$bx,$bmid=#2196f3~2" \
    "$((bx + 1)),$bmid=#2196f3~2" "$((bx + 2)),$bmid=$(expected "$bcolour" 0)~2"
check_image "selected: blue handles with a white border on its corners" "$selection" \
    "$((bx - 3)),$((by - 3))=#2196f3~2" "$((bright + 2)),$((by - 3))=#2196f3~2" \
    "$((bx - 3)),$((bbottom + 2))=#2196f3~2" "$((bright + 2)),$((bbottom + 2))=#2196f3~2" \
    "$((bx - 5)),$by=#ffffff~2" "$((bright + 4)),$bbottom=#ffffff~2"
place "$chest"
check_image "the other buttons keep the thin border and no handles" "$selection" \
    "$bx,$bmid=$(expected "$bcolour" 0 0.1)~2" "$((bx - 3)),$((by - 3))=#ffffff"

echo "screenshots in $out"
finish
