#!/bin/sh
# Files dropped onto the real program's canvas by another X client over the drag-and-drop protocol:
# a panel file nested 100,000 deep is refused with the red invalid-file bar and writes nothing, the
# program staying up; an ordinary panel file is imported into the panel file with the green bar.
# Usage (under run_under_xvfb.sh): dropped_file_test.sh QUILLBEAM DROP_TOOL SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
drop=$2
tool=$3
panels=$4
. "$(dirname "$0")/app_session.sh"

support="$work/data/Quillbeam"
saved="$support/panels.json"
app_alive() { kill -0 "${pids##* }" 2>/dev/null && echo yes; }
# Every file of the support folder with its checksum, to see that nothing was written.
support_state() { (cd "$support" && find . -type f -exec md5sum {} + | sort); }
# bar_shows COLOUR: a bar of that colour crosses the column through the window's middle. The bars
# stay two or three seconds, so the tool watches the window rather than one grab after another.
bar_shows() { "$tool" wait "$win" "$((column_left + 180)),0,1,796" "#$1" 11; }

# A panel whose button holds 100,000 nested arrays under a key the program does not know.
deep=100000
{
    printf '{"title":"Deep %s","buttons":[{"label":"A","x":0,"y":0,"width":60,"height":30,"later":' \
        "$private_marker"
    head -c $deep /dev/zero | tr '\0' '['
    head -c $deep /dev/zero | tr '\0' ']'
    printf '}]}'
} >"$work/deep.pnx"
cat >"$work/Dropped.pnx" <<JSON
{ "title": "Dropped", "buttons": [ { "label": "From the drop", "output": "dropped text $private_marker", "x": 20.0,
  "y": 20.0, "width": 60.0, "height": 30.0 } ] }
JSON

start_app "$panels" "$quillbeam"
# The templates refresh after the first window writes too: wait until it is done. The panel file
# holds one panel, so its one template, renamed into place whole, is the refresh's last write.
wait_until templates_are 1
support_state >"$work/before.txt"
drop_x=$((canvas_left + 180))
drop_y=$((canvas_top + 400))

# (a) The deep file: taken as a drag, refused as a panel file.
check "the deep drop is taken and finished" "$("$drop" "$win" $drop_x $drop_y "$work/deep.pnx" | tr '\n' ' ')" \
    "accepted finished "
check "the red invalid-file bar shows" "$(bar_shows f44336 && echo shown)" "shown"
check "running after the deep drop" "$(app_alive)" "yes"
check "the log says why" "$(grep -c 'Error importing panel from path: JSON nested deeper than' "$work/app.log")" "1"
support_state >"$work/after.txt"
check "the deep drop wrote nothing" "$(cmp -s "$work/before.txt" "$work/after.txt" && echo nothing ||
    diff "$work/before.txt" "$work/after.txt" | tr '\n' ' ')" "nothing"

# (b) An ordinary panel file: imported and saved, its bar shown once the red one has gone.
check "the panel file's drop is taken and finished" \
    "$("$drop" "$win" $drop_x $drop_y "$work/Dropped.pnx" | tr '\n' ' ')" "accepted finished "
wait_until grep -q '"title": "Dropped"' "$saved"
check "the dropped panel is in the panel file" "$(grep -c '"title": "Dropped"' "$saved")" "1"
check "with its button" "$(grep -c "\"output\": \"dropped text $private_marker\"" "$saved")" "1"
check "the first panel is kept" "$(grep -c '"title": "Typing"' "$saved")" "1"
check "the green imported bar shows" "$(bar_shows 4caf50 && echo shown)" "shown"
check "running after the panel file's drop" "$(app_alive)" "yes"
finish
