#!/bin/sh
# The real program with its support folder on a small tmpfs that fills up to the last block while
# it runs: an edit (a drag in edit mode, then leaving edit mode) leaves panels.json exactly as it
# was, no empty or short file lies anywhere in the support folder, and the red bar says why. Then,
# each with real clicks or a real drop, a setting, a quick action and a dropped panel file: each
# shows the red bar, writes nothing and the control shows what is stored. Then two starts on the
# full disk: one with a panel file named on the command line, one with no panel file at all (a
# first start); both show the red bar and write nothing. The tmpfs needs root; without it the
# test is skipped (exit 77).
# Usage (under run_under_xvfb.sh): full_disk_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE DROP_TOOL
set -u
quillbeam=$1
tool=$2
panels=$3
drop=$4
. "$(dirname "$0")/app_session.sh"

mkdir -p "$work/data"
if ! mount -t tmpfs -o size=2m tmpfs "$work/data" 2>"$work/mount.log"; then
    echo "SKIPPED: a tmpfs cannot be mounted here (needs root): $(cat "$work/mount.log")"
    exit 77
fi
trap 'cleanup_disk' EXIT INT TERM
cleanup_disk() {
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null
    umount -l "$work/data"
    rm -rf "$work"
}

xdotool mousemove 0 0
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
support="$work/data/Quillbeam"
saved="$support/panels.json"
cp "$saved" "$work/before.json"
"$tool" grab "$win" "$work/start.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
corner=$("$tool" grid "$work/start.png" '#fafafa~2') || { echo "FAILED: no canvas grid"; exit 1; }
ox=${corner%,*}
oy=${corner#*,}

# The disk fills up while the program runs: every free page, then the last bytes one by one.
dd if=/dev/zero of="$work/data/.filler" bs=4096 2>/dev/null
while printf x >>"$work/data/.filler" 2>/dev/null; do :; done
if printf x >"$work/data/probe" 2>/dev/null; then
    echo "FAILED: the tmpfs still takes writes"
    exit 1
fi
rm -f "$work/data/probe"

# Edit mode, a drag of the first button by four grid steps, and back to view mode.
click_switch
wait_tries 50 has_geometry 769x796 || echo "note: the inspector did not open ($(geometry))"
xdotool mousemove --window "$win" $((ox + 95)) $((oy + 65)) mousedown 1
xdotool mousemove --window "$win" $((ox + 105)) $((oy + 75))
xdotool mousemove --window "$win" $((ox + 135)) $((oy + 105)) mouseup 1
handled
click_switch
wait_tries 50 has_geometry 389x796 || echo "note: the inspector did not close ($(geometry))"

# The red bar (noticeFailure) across the column once edit mode has ended; it stays a few seconds,
# so the tool watches the window for it.
check "the red notice bar shows" "$("$tool" wait "$win" "$((ox + 180)),0,1,796" '#f44336' 11 && echo shown)" "shown"
check "the log gives the system's reason" \
    "$(grep -c 'No space left on device' "$work/app.log" | sed 's/^[1-9][0-9]*$/yes/')" "yes"

check "panels.json holds exactly what it held" "$(cmp -s "$work/before.json" "$saved" && echo same || echo changed)" "same"
check "no empty or short file in the support folder" "$(find "$support" -type f -size 0 | wc -l)" "0"
check "no temporary file beside panels.json" "$(find "$support" -maxdepth 1 -name 'panels.json?*' | wc -l)" "0"

# The red bar across the column; a check waits until the one before has gone.
bar_x=$((ox + 180))
bar_shows() { "$tool" wait "$win" "$bar_x,0,1,796" '#f44336' 11 >/dev/null && echo shown; }
bar_gone() { "$tool" grab "$win" "$work/now.png" >/dev/null &&
    ! "$tool" print "$work/now.png" "$bar_x,0,1,796" | grep -qi 'f44336'; }
wait_bar_gone() { wait_tries 150 bar_gone || echo "note: the bar before did not go"; }
prefs="$support/preferences.json"
prefs_sum() { md5sum "$prefs" 2>/dev/null || echo absent; }

# A setting: the settings panel from the gear (the footer's first icon), and the Vibrant Colours
# switch at the foot of its first screen (see settings_test.sh).
wait_bar_gone
prefs_before=$(prefs_sum)
xdotool mousemove --window "$win" $((ox + 18)) $((796 - 8 - 20)) click 1
wait_tries 50 has_geometry 869x796 || echo "note: the settings panel did not open ($(geometry))"
xdotool mousemove 0 0
"$tool" wait "$win" 808,760,1,1 '#d5d5da~6' 1 >/dev/null
# The bar is watched for from before the click: on a busy machine its seconds may pass quickly.
bar_shows >"$work/setting.bar" & watcher=$!
xdotool mousemove --window "$win" 793 760 click 1
handled
xdotool mousemove 0 0
wait $watcher
if [ ! -s "$work/setting.bar" ]; then
    # On a busy machine the first click can land while the panel is still settling.
    echo "note: no bar after the first click on the switch; clicking again"
    bar_shows >"$work/setting.bar" & watcher=$!
    xdotool mousemove --window "$win" 793 760 click 1
    handled
    xdotool mousemove 0 0
    wait $watcher
fi
check "a setting the disk refuses shows the red bar" "$(cat "$work/setting.bar")" "shown"
check "the preference file is as it was after the setting" "$(prefs_sum)" "$prefs_before"
# The bar lies over the foot of the panel, where the switch is: once it has gone.
wait_bar_gone
"$tool" wait "$win" 808,760,1,1 '#d5d5da~6' 1 >/dev/null
check "the switch shows off again, as stored" "$?" "0"
xdotool mousemove --window "$win" 841 28 click 1
wait_tries 50 has_geometry 389x796 || echo "note: the settings panel did not close ($(geometry))"

# A quick action: the sixth slot is empty, so a click opens its picker; the first kind in it.
wait_bar_gone
slot_x=$((column_left + 20 + 320 * 5 / 6 + 320 / 12))
slot_y=$((bar_top + 8 + 16))
xdotool mousemove --window "$win" "$slot_x" "$slot_y" click 1
picker=$(wait_for xdotool search --onlyvisible --name '^Quick Action 6$' | head -n 1)
if [ -n "$picker" ]; then
    xdotool mousemove --window "$picker" 170 100 click 1
    wait_tries 50 window_gone "Quick Action 6" || echo "note: the picker did not close"
else
    echo "FAILED: the quick-action picker did not open"
    failures=$((failures + 1))
fi
handled
check "a quick action the disk refuses shows the red bar" "$(bar_shows)" "shown"
check "the preference file is as it was after the quick action" "$(prefs_sum)" "$prefs_before"

# A panel file dropped on the canvas: the import cannot be saved, so nothing is added.
wait_bar_gone
cat >"$work/Dropped.pnx" <<'JSON'
{ "title": "Dropped", "buttons": [ { "label": "From the drop", "output": "dropped text", "x": 20.0,
  "y": 20.0, "width": 120.0, "height": 30.0 } ] }
JSON
check "the drop is taken" "$("$drop" "$win" $((ox + 180)) $((oy + 300)) "$work/Dropped.pnx" | tr '\n' ' ')" \
    "accepted finished "
check "an import the disk refuses shows the red bar" "$(bar_shows)" "shown"
check "panels.json holds exactly what it held after the drop" \
    "$(cmp -s "$work/before.json" "$saved" && echo same || echo changed)" "same"

# stop_app: ends the program started last, and waits until its window has gone.
stop_app() {
    kill "${pids##* }" 2>/dev/null
    wait "${pids##* }" 2>/dev/null
    pids=${pids% *}
    wait_tries 50 window_gone Quillbeam
}
# restart LOG ARGUMENT...: the program again on the same (full) support folder.
restart() {
    log=$1
    shift
    XDG_DATA_HOME="$work/data" LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam" "$@" >"$log" 2>&1 & pids="$pids $!"
    win=$(wait_for xdotool search --onlyvisible --name '^Quillbeam$' | head -n 1)
    [ -n "$win" ] || { echo "FAILED: no Quillbeam window"; cat "$log"; exit 1; }
    wait_tries 100 window_has_size "$win" 389x796
    handled
}

# A panel file named on the command line while the disk is full: refused, and said.
stop_app
restart "$work/launch.log" "$work/Dropped.pnx"
check "a launch file the disk refuses shows the red bar" "$(bar_shows)" "shown"
check "panels.json holds exactly what it held after the launch file" \
    "$(cmp -s "$work/before.json" "$saved" && echo same || echo changed)" "same"
check "the launch log gives the system's reason" \
    "$(grep -c 'No space left on device' "$work/launch.log" | sed 's/^[1-9][0-9]*$/yes/')" "yes"

# A first start on the full disk: the default panels cannot be written, and the window says why.
stop_app
rm -f "$work/data/.filler"
rm -rf "$support"
mkdir -p "$support"
echo complete >"$support/.migration_v1_complete"
dd if=/dev/zero of="$work/data/.filler" bs=4096 2>/dev/null
while printf x >>"$work/data/.filler" 2>/dev/null; do :; done
restart "$work/first.log"
check "a first start on a full disk shows the red bar" "$(bar_shows)" "shown"
check "no panel file was written" "$([ -e "$support/panels.json" ] && echo written || echo none)" "none"
check "the first start's log gives the system's reason" \
    "$(grep -c 'No space left on device' "$work/first.log" | sed 's/^[1-9][0-9]*$/yes/')" "yes"
check "no empty file in the support folder after the first start" "$(find "$support" -type f -size 0 | wc -l)" "0"
finish
