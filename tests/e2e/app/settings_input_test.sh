#!/bin/sh
# The quick-actions bar and the settings panel of the real program in German, with real clicks and
# keys: a custom quick-action text of 100,000 characters pasted into the picker is stored and typed
# whole; the right-hand Layout button shows its text from its first letter; and the "Select Backup
# to Restore" picker's accept button, disabled while no file is named, is drawn as a light button,
# not a dark box.
# Usage (under run_under_xvfb.sh): settings_input_test.sh QUILLBEAM TEXT_SINK CLIPBOARD_TOOL
#     SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
sink_bin=$2
clipboard_tool=$3
tool=$4
panels=$5
. "$(dirname "$0")/app_session.sh"

prefs="$work/data/Quillbeam/preferences.json"
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
active_is() { [ "$(xdotool getactivewindow)" = "$1" ]; }

# The last slot holds the first custom text, still empty.
mkdir -p "$work/data/Quillbeam"
cat >"$prefs" <<'JSON'
{ "quickActions": "[\"comma\",\"date\",\"time\",\"tab\",\"undo\",\"custom1\"]" }
JSON
# 100,000 characters, numbered in sixes, so that a cut or a lost stretch shows.
awk 'BEGIN { for (i = 0; i < 16667; i++) printf "%05d ", i }' | cut -c1-100000 | tr -d '\n' >"$work/long.txt"

start_sink "$sink_bin"
start_app "$panels" env LANGUAGE=de LANG=de_DE.UTF-8 "$quillbeam"
xdotool windowactivate --sync "$sink"

# Settings: the gear, then General's Layout row, once the panel has stopped sliding in.
xdotool mousemove --window "$win" $((column_left + 18)) "$footer_y" click 1
wait_tries 50 has_geometry 869x796 || fail "no settings panel (the window is $(geometry))"
xdotool mousemove 0 0
"$tool" wait "$win" 630,595,20,10 '#0057bf' 200 >/dev/null
"$tool" grab "$win" "$work/general.png" >/dev/null || fail "no screenshot of the settings"
# Along the right-hand button's middle row: its blue face starts, then its text, which starts at
# least its padding further in: a text wider than the button is cut at both ends instead.
gap=$("$tool" print "$work/general.png" 600,603,120,1 | tr ' ' '\n' | sed 1d | awk '
    $1 == "0057bf" && face == "" { face = NR }
    face != "" && NR > face && $1 != "0057bf" { print NR - face; exit }')
check "the Layout button's text starts clear of its edge" "$([ "${gap:-0}" -ge 6 ] && echo clear)" "clear"

# Backup, then Restore's button: Qt's file picker.
xdotool mousemove --window "$win" 600 73 click 1
handled
xdotool mousemove --window "$win" 738 702 click 1
# xdotool's name match does not take the title's "ä": its start is enough.
dialog=$(wait_for xdotool search --onlyvisible --name '^Sicherung zum Wiederherstellen ausw' | head -n 1)
if [ -z "$dialog" ]; then
    fail "no file picker"
else
    xdotool mousemove 0 0
    "$tool" grab "$dialog" "$work/picker.png" >/dev/null || fail "no screenshot of the file picker"
    # The accept button sits right of the empty name field, above Cancel: its face is light.
    size=$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p')
    width=${size%x*}
    height=${size#*x}
    dark=$("$tool" print "$work/picker.png" "$((width - 80)),$((height - 55)),60,12" | tr ' ' '\n' |
        grep -c '^[0-3].[0-3].[0-3].$')
    check "the disabled accept button is no dark box" \
        "$([ "$dark" -lt 60 ] && echo light || echo "$dark dark pixels")" "light"
    xdotool key Escape
    wait_until window_gone 'Sicherung zum Wiederherstellen ausw.*' || fail "Escape did not close the file picker"
fi
# The header's close button, at the panel's top right.
xdotool mousemove --window "$win" 841 28 click 1
wait_tries 50 has_geometry 389x796 || fail "the settings panel did not close"
xdotool windowactivate --sync "$sink"

# The slot's menu, its first entry: the picker opens on the custom text's field.
slot_x=$((column_left + 20 + 320 / 12 + 5 * 320 / 6))
slot_y=$((bar_top + 8 + 16))
# Qt grabs the keyboard as it shows a menu: once the menu's window is there, the keys reach it.
window_count() { xdotool search --onlyvisible --class quillbeam 2>/dev/null | wc -l; }
more_windows_than() { [ "$(window_count)" -gt "$1" ]; }
shown=$(window_count)
xdotool mousemove --window "$win" "$slot_x" "$slot_y" click 3
wait_until more_windows_than "$shown" || fail "the slot's menu did not appear"
xdotool key Down Return
picker=$(wait_for xdotool search --onlyvisible --name '^Schnellaktion 6$' | head -n 1)
[ -n "$picker" ] || { fail "the picker did not appear"; finish; }
wait_until active_is "$picker" || fail "the picker did not take the focus"
# Another program's clipboard holds the text; Ctrl+V pastes it into the field, Return saves.
mkfifo "$work/clipboard"
sleep 600 >"$work/clipboard" & pids="$pids $!"
"$clipboard_tool" take "$(cat "$work/long.txt")" <"$work/clipboard" >"$work/clipboard.log" 2>&1 & pids="$pids $!"
clipboard_ready() { grep -q ready "$work/clipboard.log"; }
wait_until clipboard_ready || fail "the clipboard tool did not start"
xdotool key ctrl+v
handled
xdotool key Return
wait_until window_gone 'Schnellaktion 6' || fail "Return did not close the picker"
stored_text() {
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("quickAction_customText_5", ""), end="")' "$prefs"
}
stored_whole() { [ "$(stored_text | wc -c)" -eq 100000 ]; }
wait_until stored_whole
check "the custom text is stored whole" "$(stored_text | cmp -s - "$work/long.txt" && echo whole)" "whole"

# A click on the slot types it, whole, into the notes client, emptied first: on a busy machine a
# Return of the menu or the picker above can still repeat into it once it is in front.
xdotool windowactivate --sync "$sink"
sink_command clear
xdotool mousemove --window "$win" "$slot_x" "$slot_y" click 1
received_whole() { cmp -s "$work/received.txt" "$work/long.txt"; }
wait_tries 300 received_whole
check "the notes client received all 100,000 characters" \
    "$(received_whole && echo whole || wc -c <"$work/received.txt")" "whole"
finish
