#!/bin/sh
# The real program with its support folder on a small tmpfs that fills up to the last block while
# it runs: an edit (a drag in edit mode, then leaving edit mode) leaves panels.json exactly as it
# was, no empty or short file lies anywhere in the support folder, and the red bar says why. The
# tmpfs needs root; without it the test is skipped (exit 77).
# Usage (under run_under_xvfb.sh): full_disk_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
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
finish
