#!/bin/sh
# Input that must change nothing, and layouts that must hold, in the real program's dialogs and
# inspector, driven with real clicks, keys and wheel steps:
# - the edit-button dialog and the inspector's label and output fields, visited on text with CRLF,
#   CR, no-break spaces, a line separator, tabs and trailing spaces, and left: panels.json keeps its
#   bytes; so does the wheel turned over the threshold drop-downs of an interactive panel, which
#   scrolls the inspector instead;
# - Escape in either "Pick a color" dialog closes it and keeps the colour;
# - a threshold of 1e300 shows all of "1e+300", not a cut run of its digits;
# - three clicks on the edit switch 130 ms apart end in edit mode with the inspector;
# - a label of 1,200 characters keeps the inspector's controls within its width;
# - "Add Section Heading" leaves the inspector where it was, not scrolled sideways.
# Usage (under run_under_xvfb.sh): inspector_input_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

saved="$work/data/Quillbeam/panels.json"
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
# click X Y [BUTTON]: a click in the main window, once the program has handled it.
click() {
    xdotool mousemove --window "$win" "$1" "$2" click "${3:-1}"
    handled
}
# wheel X Y STEPS DIRECTION: wheel steps (4 up, 5 down) with the pointer resting there.
wheel() {
    xdotool mousemove --window "$win" "$1" "$2"
    handled
    n=0
    while [ $n -lt "$3" ]; do
        xdotool click "$4"
        n=$((n + 1))
    done
    handled
}
# unchanged WHAT: panels.json holds the very bytes it held after the step before (at first, the
# file it was given).
cp "$panels" "$work/before.json"
unchanged() {
    if cmp -s "$work/before.json" "$saved"; then
        echo "ok: $1 left panels.json byte for byte"
    else
        fail "$1 changed panels.json:"
        diff "$work/before.json" "$saved" | cut -c1-160
    fi
    cp "$saved" "$work/before.json"
}
grab() { "$tool" grab "$win" "$work/$1.png" >/dev/null || fail "no screenshot $1"; }
# box IMAGE COLOUR: "x,y,w,h" of every pixel of that colour (a small tolerance), or nothing.
box() { "$tool" find "$work/$1.png" "$2" 2>/dev/null | grep -E '^[0-9]+,[0-9]+,[0-9]+,[0-9]+$'; }
# left_edge IMAGE Y: the first x right of the inspector's edge where a section's grey box starts.
left_edge() {
    "$tool" print "$work/$1.png" "392,$2,60,1" | tr ' ' '\n' | sed 1d |
        awk '$1 == "f4f4f6" { print 392 + NR - 1; exit }'
}
# open_menu: a right-click on the first button in view mode, once its menu is drawn.
open_menu() { open_menu_at "110 $((canvas_top + 30))" || { fail "no menu"; finish; }; }
# dialog TITLE: the visible window of that title, once it is there.
dialog() { wait_for xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
# escape_closes TITLE X Y WHAT: a click into the dialog there, Escape, and the dialog is
# gone, not left open and empty.
escape_closes() {
    picker=$(dialog "$1")
    [ -n "$picker" ] || { fail "$4: no '$1' dialog"; return; }
    xdotool mousemove --window "$picker" "$2" "$3" click 1
    xdotool key Escape
    if wait_tries 50 window_gone "$1"; then
        echo "ok: Escape closes $4"
    else
        fail "Escape left $4 open"
        xdotool key Escape
    fi
    handled
}

xdotool mousemove 0 0
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"

# The edit-button dialog: into the output, into the label, Save.
open_menu
xdotool key Down Return
edit=$(dialog "Edit Button")
[ -n "$edit" ] || { fail "no edit-button dialog"; finish; }
xdotool mousemove --window "$edit" 190 200 click 1
xdotool mousemove --window "$edit" 190 52 click 1
xdotool mousemove --window "$edit" 328 300 click 1
wait_until window_gone "Edit Button" || fail "Save did not close the edit-button dialog"
handled
unchanged "a visit of the edit-button dialog"

# The canvas menu's custom colour: a colour clicked in the palette, then Escape.
open_menu
open_submenu Down Down Right || fail "the colours were not drawn"
xdotool key Up Return
picker=$(dialog "Pick a color")
[ -n "$picker" ] && xdotool mousemove --window "$picker" 202 51 click 1
escape_closes "Pick a color" 160 200 "the canvas menu's colour dialog"
unchanged "a colour dialog left with Escape"

# Edit mode; the first button selected and the inspector scrolled down to its text fields.
click_switch
wait_until has_geometry 769x796 || { fail "no inspector (the window is $(geometry))"; finish; }
click 110 $((edit_canvas_top + 50))
wheel 580 400 20 5
# Into the output, into the label, onto the section's title.
click 610 510
click 570 417
click 470 334
# The inspector's fill colour opens its own "Pick a color".
click 575 605
escape_closes "Pick a color" 160 200 "the inspector's colour dialog"

# The interactive panel, its inspector at the top. Wheel steps up, where the inspector cannot
# scroll, over the first threshold's drop-down, then below it where the second one lies; then one
# step down over the first, which scrolls the inspector by a step.
click 138 24
# To the inspector's top, with the pointer right of the sections, where no control lies.
wheel 741 300 30 4
grab thresholds
wheel 540 590 2 4
wheel 540 694 2 4
wheel 540 590 1 5
grab scrolled
check "a wheel step over a drop-down scrolls the inspector" \
    "$([ "$(box scrolled '#f57c00~8')" != "$(box thresholds '#f57c00~8')" ] && echo scrolled)" "scrolled"
wheel 540 590 4 5

# The first threshold's value, 1e300, in the screenshot taken at the top: dark text between the
# drop-down (blue text, grey border) and the stepper's arrows, as wide as six characters and clear
# of both ends of that stretch.
value=$("$tool" print "$work/thresholds.png" 560,580,96,20 | awk '
    { for (i = 2; i <= NF; i++) {
          r = index("0123456789abcdef", substr($i, 1, 1)); g = index("0123456789abcdef", substr($i, 3, 1))
          b = index("0123456789abcdef", substr($i, 5, 1))
          if (r <= 6 && g <= 6 && b <= 7) { x = i - 2; if (min == "" || x < min) min = x; if (x > max) max = x }
      } }
    END { if (min != "") print min, max }')
set -- $value 0 0
check "1e300 is shown whole: its text is over 40 px wide" "$([ $(($2 - $1)) -gt 40 ] && echo whole)" "whole"

# View mode: every visit above stored nothing.
click_switch
wait_until has_geometry 389x796 || fail "edit mode did not end"
handled
unchanged "visits of the label and output, a colour dialog and wheel steps over drop-downs"

# Three clicks on the switch 130 ms apart: on, off, on. The window ends with the inspector open.
xdotool mousemove --window "$win" $((column_left + 340)) "$footer_y" click --repeat 3 --delay 130 1
handled
wait_tries 30 has_geometry 769x796
# Long enough for any slide the clicks started to have ended.
sleep 1
check "three quick clicks end in edit mode with the inspector" "$(geometry)" "769x796"
# The steps below start from a fresh program in edit mode, whatever the clicks left.
kill "${pids##* }"
wait "${pids##* }" 2>/dev/null
xdotool mousemove 0 0
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
click_switch
wait_until has_geometry 769x796 || { fail "no inspector after the restart"; finish; }

# The interactive panel's findings list at the inspector's end: Add, then its second entry.
click 138 24
wheel 600 640 40 5
grab before-heading
edge=$(left_edge before-heading 330)
click 686 342
xdotool key Down Down Return
handled
grab heading
check "the new heading's field leaves the inspector's left edge" "$(left_edge heading 330)" "$edge"
xdotool type "Exam"
xdotool key Return
handled
grab heading-stored
check "the stored heading leaves it too" "$(left_edge heading-stored 330)" "$edge"
wait_until grep -q '"Exam"' "$saved"
check "the heading is stored" "$(grep -c '"Exam"' "$saved")" "1"

# The long-labelled button, made the reference of "Match Size to Edited" by an edit of its label.
click 54 24
click 280 $((edit_canvas_top + 50))
wheel 580 400 20 5
click 570 417
xdotool key End
xdotool type "X"
click 470 334
grab long
badge=$(box long '#e8f5e9')
IFS=, read -r bx by bw bh <<EOF
${badge:-0,0,9999,0}
EOF
check "the window keeps its width" "$(geometry)" "769x796"
check "the match badge ends inside its section" "$([ $((bx + bw)) -le 735 ] && echo inside)" "inside"
# The properties section ends inside the column, the page's background right of it.
"$tool" check "$work/long.png" "740,600=#faf9ff~3" >/dev/null
check "the properties section ends inside the inspector" "$?" "0"

finish
