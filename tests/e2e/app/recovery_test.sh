#!/bin/sh
# The real program started on a panels.json it cannot read: the recovery screen shows, a real click
# on Start Fresh and on the confirmation's Start Fresh writes the default panels, and the
# unreadable file is kept byte for byte as its emergency copy beside the new file.
# Usage (under run_under_xvfb.sh): recovery_test.sh QUILLBEAM SCREENSHOT_TOOL
set -u
quillbeam=$1
tool=$2
. "$(dirname "$0")/app_session.sh"

# A panel file cut off in the middle of its first panel.
printf '[{"id": "a1", "title": "Knee %s", "buttons": [{"id": "b1", "label": "Flex %s' "$private_marker" \
    "$private_marker" >"$work/broken.json"
# In English, so that the confirmation can be found by its title.
start_app "$work/broken.json" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
saved="$work/data/Quillbeam/panels.json"
backups="$work/data/Quillbeam/Backups"

# The screen's warning sign, orange, sits centred above the title.
"$tool" grab "$win" "$work/recovery.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
"$tool" check "$work/recovery.png" "180,187=#f57c00~8" "208,187=#f57c00~8" >/dev/null
check "the recovery screen shows its warning sign" "$?" "0"
check "the unreadable file is left as it was" "$(cmp -s "$work/broken.json" "$saved" && echo same)" "same"
copies() { ls "$backups"/panels_emergency_*.json 2>/dev/null; }
check "one emergency copy was made at the load" "$(copies | wc -l)" "1"

# Start Fresh is the last of the three actions, a text button across the card, at the height it
# has in the 389 x 796 window with the fonts of this machine.
xdotool mousemove --window "$win" 194 619 click 1
dialog=$(wait_for xdotool search --onlyvisible --name '^Start fresh\?$' | head -n 1)
[ -n "$dialog" ] || { echo "FAILED: no confirmation appeared"; cat "$work/app.log"; exit 1; }
check "nothing is written before the confirmation" "$(cmp -s "$work/broken.json" "$saved" && echo same)" "same"

# The confirmation's orange Start Fresh sits at its bottom right; its face is checked above its text,
# once the confirmation has been laid out and drawn.
"$tool" wait "$dialog" 0,0,1000,1000 '#ff9800~8' 500 >/dev/null
size=$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p')
go_x=$((${size%x*} - 80))
go_y=$((${size#*x} - 30))
"$tool" grab "$dialog" "$work/confirm.png" >/dev/null &&
    "$tool" check "$work/confirm.png" "$go_x,$((go_y - 12))=#ff9800~8" >/dev/null
check "the orange Start Fresh is where the click goes" "$?" "0"
xdotool mousemove --window "$dialog" "$go_x" "$go_y" click 1

has_defaults() { grep -q '"title": "Basic - Spinal"' "$saved"; }
wait_until has_defaults
check "the default panels were written" "$(grep -c '"title": "Basic - ' "$saved")" "4"
copy=$(copies | head -n 1)
check "still one emergency copy" "$(copies | wc -l)" "1"
check "the emergency copy holds the unreadable file byte for byte" \
    "$(cmp -s "$work/broken.json" "$copy" && echo same)" "same"
check "the copy is beside the new file, in its backup folder" "$(dirname "$copy")" "$backups"

# The main screen has taken over: the recovery screen's sign is gone.
sign_gone() {
    "$tool" grab "$win" "$work/after.png" >/dev/null && ! "$tool" check "$work/after.png" "180,187=#f57c00~8" >/dev/null
}
wait_tries 50 sign_gone
"$tool" grab "$win" "$work/after.png" >/dev/null
"$tool" check "$work/after.png" "180,187=#f57c00~8" >/dev/null
check "the recovery screen is gone" "$?" "1"
finish
