#!/bin/sh
# The real program with its Backups folder unusable: first a regular file in its place, then a link
# to a drive that is not there. Each time it starts with a panel file named on the command line:
# the panels load (the canvas shows), the red bar says why backups fail, and the named file's panel
# is added to the panels on disk, which keep every panel they held.
# Usage (under run_under_xvfb.sh): backups_folder_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

support="$work/data/Quillbeam"
saved="$support/panels.json"
titles() { grep -o '"title": "[^"]*"' "$saved" | sed 's/"title": //' | tr '\n' ' '; }
stop_app() {
    kill "${pids##* }" 2>/dev/null
    wait "${pids##* }" 2>/dev/null
    pids=${pids% *}
    wait_tries 50 window_gone Quillbeam
}

for kind in file link; do
    rm -rf "$support"
    mkdir -p "$support"
    if [ "$kind" = file ]; then
        echo "not a folder" >"$support/Backups"
    else
        ln -s "$work/unplugged-drive/Backups" "$support/Backups"
    fi
    cat >"$work/Launched $kind.pnx" <<JSON
{ "title": "Launched $kind", "buttons": [ { "label": "Launched", "output": "$private_marker", "x": 20.0, "y": 20.0,
  "width": 60.0, "height": 30.0 } ] }
JSON
    cp "$panels" "$work/before.json"
    before=$(grep -o '"title": "[^"]*"' "$work/before.json" | sed 's/"title": //' | tr '\n' ' ')
    xdotool mousemove 0 0
    start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam" "$work/Launched $kind.pnx"
    # The red bar across the column (noticeFailure) first: it stays a few seconds only, and the
    # screenshots below take a while in a slow build.
    check "Backups as a $kind: the red bar says why" \
        "$("$tool" wait "$win" "$((canvas_left + 180)),0,1,796" '#f44336' 11 >/dev/null && echo shown)" "shown"
    "$tool" grab "$win" "$work/start.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
    corner=$("$tool" grid "$work/start.png" '#fafafa~2')
    check "Backups as a $kind: the panels load and the canvas shows" "$([ -n "$corner" ] && echo shown)" "shown"
    panel_added() { [ "$(titles)" = "$before\"Launched $kind\" " ]; }
    wait_tries 50 panel_added
    check "Backups as a $kind: the launch file is added to the panels on disk" "$(titles)" \
        "$before\"Launched $kind\" "
    check "Backups as a $kind: the log names the backup folder's failure" \
        "$(grep -c 'backup folder cannot be made' "$work/app.log" | sed 's/^[1-9][0-9]*$/yes/')" "yes"
    stop_app
done
finish
