#!/bin/sh
# The inspector in the real window: a click on the switch grows the window by the inspector's width
# to the right, a label typed with real keys lands in panels.json once edit mode ends, and the
# window ends at its old size and place, also after opening and closing again; with the side set
# to the left, it grows to the left. The screenshot of
# the inspector is kept in OUT_DIR (inspector.png).
# Usage (under run_under_xvfb.sh): inspector_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE OUT_DIR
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

position() { xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
# wait_geometry WxH: until the window has that size (about 5 s at most).
wait_geometry() { wait_tries 50 has_geometry "$1"; }

# field_middle IMAGE X: the middle row of the first text field down the column at X: a white run
# between two border pixels with the section's grey right below it.
field_middle() {
    "$tool" print "$1" "$2,0,1,796" | awk '
        function near(c, ref,   i, d) {
            for (i = 0; i < 3; i++) {
                d = index("0123456789abcdef", substr(c, 2 * i + 1, 1)) * 16 + index("0123456789abcdef", substr(c, 2 * i + 2, 1)) \
                    - index("0123456789abcdef", substr(ref, 2 * i + 1, 1)) * 16 - index("0123456789abcdef", substr(ref, 2 * i + 2, 1))
                if (d > 6 || d < -6) return 0
            }
            return 1
        }
        { colour[$1 + 0] = tolower($2); last = $1 + 0 }
        END {
            for (y = 1; y < last - 2; y++) {
                if (colour[y] != "ffffff" || colour[y - 1] == "ffffff") continue
                end = y; while (colour[end + 1] == "ffffff") end++
                run = end - y + 1
                if (run >= 15 && run <= 40 && near(colour[y - 1], "c7c7cc") && near(colour[end + 1], "c7c7cc") &&
                    near(colour[end + 2], "f4f4f6")) { print y + int(run / 2); exit }
                y = end
            }
        }'
}

shot=$work/inspector.png
mkdir -p "$out"
rm -f "$out/inspector.png"

xdotool mousemove 0 0
start_app "$panels" "$quillbeam"
home=$(position)
check "window size at start" "$(geometry)" "389x796"
"$tool" grab "$win" "$work/start.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
corner=$("$tool" grid "$work/start.png" '#fafafa~2') || { echo "FAILED: no canvas grid"; exit 1; }
ox=${corner%,*}
oy=${corner#*,}

# Edit mode: the inspector opens on the right, the window's left edge stays.
click_switch
wait_geometry 769x796 || fail "the window did not grow to 769x796 (it is $(geometry))"
check "left edge kept while the inspector opens" "$(position)" "$home"
# The window manager's minimum is for the inside of the window: the column's 389 and 320 of the
# panel, the frame not counted twice.
minimum_width() { xprop -id "$win" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by.*/\1/p'; }
minimum_is() { [ "$(minimum_width)" = "$1" ]; }
wait_tries 50 minimum_is 709
check "minimum width with the inspector open" "$(minimum_width)" "709"

# Without the quick-actions bar the canvas sits higher in edit mode.
oy=$((oy - (canvas_top - edit_canvas_top)))
# Select the first button, then scroll the inspector to its end, where the label field is.
xdotool mousemove --window "$win" $((ox + 95)) $((oy + 65)) click 1
handled
xdotool mousemove --window "$win" 580 400
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    xdotool click 5
done
handled
"$tool" grab "$win" "$shot" >/dev/null || fail "no screenshot of the inspector"
cp "$shot" "$out/"
# The column as it was, the card's white edge, the header's grey and a section's box.
"$tool" check "$shot" size=769x796 "$((ox + 185)),$((oy + 305))=#ffffff" "2,400=#ffffff" "392,300=#ffffff" \
    "600,20=#f5f5f5~2" "450,300=#f4f4f6~2" \
    && echo "ok: inspector screenshot size, canvas, card, header and section" ||
    fail "the inspector's screenshot (see $out/inspector.png)"

# The label field is the short white run just above the output box, the tall one.
field=$(field_middle "$shot" 600)
if [ -z "$field" ]; then
    fail "no label field found in $out/inspector.png"
    finish
fi
xdotool mousemove --window "$win" 500 "$field" click 1
handled
xdotool key ctrl+a
xdotool type --delay 30 "Radial pulse"
handled

# View mode again: the label is stored as the switch is pressed, saved, and the window returns.
click_switch
wait_geometry 389x796 || fail "the window did not shrink back (it is $(geometry))"
check "back at its old place" "$(position)" "$home"
wait_until grep -q '"label": "Radial pulse"' "$work/data/Quillbeam/panels.json" ||
    fail "the typed label is not in panels.json"

# Opening and closing again leaves the window where it was, to the pixel.
for round in 1 2 3; do
    click_switch
    wait_geometry 769x796 || fail "round $round: not widened"
    handled
    click_switch
    wait_geometry 389x796 || fail "round $round: not narrowed"
    handled
done
check "at its old place after three more rounds" "$(position)" "$home"

# With the side panels on the left, the window grows to the left and keeps its right edge.
kill "${pids##* }"
wait "${pids##* }" 2>/dev/null
echo '{"settings.inspectorSide": 0}' >"$work/data/Quillbeam/preferences.json"
start_app "$panels" "$quillbeam"
home=$(position)
click_switch
wait_geometry 769x796 || fail "on the left: the window did not grow (it is $(geometry))"
check "on the left: the right edge kept" "$(position)" "$((${home%,*} - 380)),${home#*,}"
click_switch 380
wait_geometry 389x796 || fail "on the left: the window did not shrink back"
check "on the left: back at its old place" "$(position)" "$home"

echo "screenshot in $out"
finish
