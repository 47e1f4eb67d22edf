#!/bin/sh
# The real program with its support folder on a small tmpfs that fills up to the last block while
# it runs. First an edit (a drag in edit mode, then leaving edit mode): panels.json stays exactly
# as it was, no empty or short file lies anywhere in the support folder, and the red bar says why.
# Then a table of writes the full disk refuses, each made as a user makes it: a settings switch
# clicked with the settings panel open, a quick-action slot chosen in its picker, a panel file
# dropped on the canvas, a panel file named on the command line, and a first start whose default
# panels cannot be written. Each shows the red bar, logs the system's reason, leaves every file of
# the support folder as it was, and (where there is one) its control shows what is stored. The
# tmpfs needs root; without it the test is skipped (exit 77).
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
    stop_all
    clean=$?
    umount -l "$work/data"
    rm -rf "$work"
    [ $clean -eq 0 ] || exit 1
}

# The disk fills up: every free page, then the last bytes one by one.
fill_disk() {
    dd if=/dev/zero of="$work/data/.filler" bs=4096 2>/dev/null
    while printf x >>"$work/data/.filler" 2>/dev/null; do :; done
    if printf x >"$work/data/probe" 2>/dev/null; then
        echo "FAILED: the tmpfs still takes writes"
        exit 1
    fi
    rm -f "$work/data/probe"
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
fill_disk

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
bar_x=$((ox + 180))
check "the red notice bar shows" "$("$tool" wait "$win" "$bar_x,0,1,796" '#f44336' 11 && echo shown)" "shown"
check "the log gives the system's reason" \
    "$(grep -c 'No space left on device' "$work/app.log" | sed 's/^[1-9][0-9]*$/yes/')" "yes"

check "panels.json holds exactly what it held" "$(cmp -s "$work/before.json" "$saved" && echo same || echo changed)" "same"
check "no empty or short file in the support folder" "$(find "$support" -type f -size 0 | wc -l)" "0"
check "no temporary file beside panels.json" "$(find "$support" -maxdepth 1 -name 'panels.json?*' | wc -l)" "0"

# bar_shows: the red bar shows within 20 s, in the window given by id or, while it is being
# started, by its name. bar_gone: no red in the column now.
bar_shows() { "$tool" wait "$1" "$bar_x,0,1,796" '#f44336' 11 >/dev/null && echo shown; }
bar_gone() { "$tool" grab "$win" "$work/now.png" >/dev/null &&
    ! "$tool" print "$work/now.png" "$bar_x,0,1,796" | grep -qi 'f44336'; }
wait_bar_gone() { wait_tries 150 bar_gone || echo "note: the bar before did not go"; }
# on_disk: every file of the support folder with its checksum (the filler lies beside it).
on_disk() { (cd "$support" && find . -type f | LC_ALL=C sort | xargs -r md5sum) 2>&1; }
reasons_logged() { cat "$work"/app.log* 2>/dev/null | grep -c 'No space left on device'; }
# looks NAME X,Y,W,H: the colours of a part of the window, with the pointer away and the window
# still (a hover fades in and out).
looks() {
    xdotool mousemove 0 0
    "$tool" grab "$win" "$work/$1.png" >/dev/null && "$tool" print "$work/$1.png" "$2" | md5sum
}
tabs_rect=0,0,389,40

# stop_app: ends the program started last, and waits until its window has gone.
stop_app() {
    kill "${pids##* }" 2>/dev/null
    wait "${pids##* }" 2>/dev/null
    pids=${pids% *}
    wait_tries 50 window_gone Quillbeam
}

# The cases, each as four steps: ready_CASE sets the scene, act_CASE makes the write as a user
# does, shown_CASE prints what its control shows and stored_CASE what it must show (what is stored).

# A settings switch: the settings panel from the gear (the footer's first icon), and the Vibrant
# Colours switch at the foot of its first screen (see settings_test.sh), which shows off again.
ready_setting() {
    click_footer 18
    wait_tries 50 has_geometry 869x796 || echo "note: the settings panel did not open ($(geometry))"
    xdotool mousemove 0 0
    "$tool" wait "$win" 808,760,1,1 '#d5d5da~6' 1 >/dev/null
}
act_setting() {
    xdotool mousemove --window "$win" 793 760 click 1
    handled
    xdotool mousemove 0 0
}
shown_setting() {
    "$tool" grab "$win" "$work/setting.png" >/dev/null && "$tool" check "$work/setting.png" "808,760=#d5d5da~6" |
        grep -q FAILED && echo on || echo off
    # The header's close button, at the panel's top right.
    xdotool mousemove --window "$win" 841 28 click 1
    wait_tries 50 has_geometry 389x796 || echo "note: the settings panel did not close ($(geometry))" >&2
}
stored_setting() { echo off; }

# A quick action: the sixth slot is empty, so a click opens its picker; the first kind in it. The
# slot shows empty again.
slot_x=$((column_left + 20 + 320 * 5 / 6 + 320 / 12))
slot_y=$((bar_top + 8 + 16))
slot_rect=$((slot_x - 18)),$((slot_y - 18)),36,36
ready_quick_action() { looks slot-before "$slot_rect" >"$work/slot.stored"; }
act_quick_action() {
    xdotool mousemove --window "$win" "$slot_x" "$slot_y" click 1
    picker=$(wait_for xdotool search --onlyvisible --name '^Quick Action 6$' | head -n 1)
    if [ -z "$picker" ]; then
        echo "FAILED: the quick-action picker did not open"
        failures=$((failures + 1))
        return
    fi
    xdotool mousemove --window "$picker" 170 100 click 1
    wait_tries 50 window_gone "Quick Action 6" || echo "note: the picker did not close"
    handled
}
shown_quick_action() { looks slot-after "$slot_rect"; }
stored_quick_action() { cat "$work/slot.stored"; }

# A panel file dropped on the canvas from another program: nothing is added, so the tabs are as
# they were.
cat >"$work/Dropped $private_marker.pnx" <<JSON
{ "title": "Dropped $private_marker", "buttons": [ { "label": "From the drop $private_marker",
  "output": "dropped text $private_marker", "x": 20.0, "y": 20.0, "width": 120.0, "height": 30.0 } ] }
JSON
ready_drop() { looks tabs-before "$tabs_rect" >"$work/tabs.stored"; }
act_drop() {
    check "the drop is taken" \
        "$("$drop" "$win" $((ox + 180)) $((oy + 300)) "$work/Dropped $private_marker.pnx" | tr '\n' ' ')" \
        "accepted finished "
}
shown_drop() { looks tabs-after "$tabs_rect"; }
stored_drop() { cat "$work/tabs.stored"; }

# The same panel file named on the command line of a new start: the tabs show the panels on disk.
ready_launch_file() { stop_app; }
act_launch_file() { launch_app env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam" "$work/Dropped $private_marker.pnx"; }
shown_launch_file() { looks tabs-launched "$tabs_rect"; }
stored_launch_file() { cat "$work/tabs.stored"; }

# A first start: no panel file, so the default panels are to be written, and cannot be. Nothing
# shows panels that are not on disk: the window is at the empty-panels text.
ready_first_start() {
    stop_app
    rm -f "$work/data/.filler"
    rm -rf "$support"
    mkdir -p "$support"
    echo complete >"$support/.migration_v1_complete"
    fill_disk
}
act_first_start() { launch_app env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"; }
shown_first_start() { [ -e "$saved" ] && echo "a panel file" || echo "no panel file"; }
stored_first_start() { echo "no panel file"; }

for case in setting quick_action drop launch_file first_start; do
    wait_bar_gone
    "ready_$case"
    before=$(on_disk)
    reasons=$(reasons_logged)
    # Watched from before the write: on a busy machine the bar's seconds may pass quickly. A new
    # start is watched by the window's name, before the window shows.
    target=$win
    case $case in launch_file | first_start) target=Quillbeam ;; esac
    bar_shows "$target" >"$work/$case.bar" &
    watcher=$!
    "act_$case"
    wait $watcher
    check "$case: the red bar shows" "$(cat "$work/$case.bar")" "shown"
    check "$case: the log gives the system's reason" \
        "$([ "$(reasons_logged)" -gt "$reasons" ] && echo yes || echo no)" "yes"
    check "$case: every file of the support folder is as it was" "$(on_disk)" "$before"
    wait_bar_gone
    check "$case: the control shows what is stored" "$("shown_$case")" "$("stored_$case")"
done
check "no empty file in the support folder at the end" "$(find "$support" -type f -size 0 | wc -l)" "0"
finish
