#!/bin/sh
# The settings panel of the real program, opened and used with real clicks: the gear opens the
# panel beside the column, a switch clicked in it reaches the preference file at once, and the
# close button takes the window back to its width.
# Usage (under run_under_xvfb.sh): settings_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

prefs="$work/data/Quillbeam/preferences.json"
prefs_have() { grep -q "$1" "$prefs" 2>/dev/null; }

xdotool mousemove 0 0
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
"$tool" grab "$win" "$work/start.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
corner=$("$tool" grid "$work/start.png" '#fafafa~2') || { echo "FAILED: no canvas grid"; exit 1; }

# In view mode the gear is the footer's first icon.
click_footer 18
wait_tries 50 has_geometry 869x796
check "the settings panel widens the window by 480" "$(geometry)" "869x796"
xdotool mousemove 0 0

# The panel opens on General. Its places in the window, with the fonts of this machine: the Simple
# Mode switch in the first section, the Vibrant Colours switch at the foot of the first screen.
# The panel may still be sliding in: wait until the lower switch shows.
"$tool" wait "$win" 808,760,1,1 '#d5d5da~6' 1 >/dev/null
"$tool" grab "$win" "$work/settings.png" >/dev/null
"$tool" check "$work/settings.png" "808,161=#d5d5da~6" "808,760=#d5d5da~6" >/dev/null
check "both switches show off where the clicks go" "$?" "0"

xdotool mousemove --window "$win" 793 760 click 1
wait_until prefs_have '"settings.vibrantColours": true'
check "Vibrant Colours reached the preference file" "$(grep -c '"settings.vibrantColours": true' "$prefs")" "1"

xdotool mousemove --window "$win" 793 161 click 1
wait_until prefs_have '"settings.simpleMode": true'
check "Simple Mode reached the preference file" "$(grep -c '"settings.simpleMode": true' "$prefs")" "1"
check "the earlier setting stayed" "$(grep -c '"settings.vibrantColours": true' "$prefs")" "1"

# The header's close button, at the panel's top right, closes it again.
xdotool mousemove --window "$win" 841 28 click 1
wait_tries 50 has_geometry 389x796
check "closing the panel gives the window its width back" "$(geometry)" "389x796"
finish
