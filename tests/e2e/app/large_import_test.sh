#!/bin/sh
# The real program started with a launch file of 10,000 panels (two buttons each, made here) beside
# a panel file of one: every panel lands in panels.json with ids of its own, a title already taken
# is numbered, and the tabs still take a click while the window stays.
# Usage (under run_under_xvfb.sh): large_import_test.sh QUILLBEAM SCREENSHOT_TOOL
set -u
quillbeam=$1
tool=$2

. "$(dirname "$0")/app_session.sh"

panels=10000
cat >"$work/one.json" <<'JSON'
[
  {
    "id": "3f1d0a52-6a1b-4c3e-9d2a-5b7e8c9f0a11",
    "title": "Neuro",
    "buttons": []
  }
]
JSON
# The first imported panel shares the title of the one already there; every panel and button
# carries an id that the import must replace.
awk -v panels=$panels -v marker="$private_marker" 'BEGIN {
    printf "["
    for (p = 0; p < panels; p++) {
        title = p ? sprintf("Imported %05d", p) : "Neuro"
        printf "%s{\"id\":\"in-%05d\",\"title\":\"%s\",\"buttons\":[", (p ? "," : ""), p, title
        for (b = 0; b < 2; b++) {
            printf "%s{\"id\":\"in-%05d-%d\",\"label\":\"B%d\",\"output\":\"Text %d %s\",\"x\":%d.0,\"y\":20.0,\"width\":150.0,\"height\":30.0}", (b ? "," : ""), p, b, b, p, marker, 20 + b * 170
        }
        printf "]}"
    }
    printf "]"
}' >"$work/many.pnx"

file=$work/data/Quillbeam/panels.json
panel_ids() { grep '^    "id"' "$file" 2>/dev/null; }
button_ids() { grep '^        "id"' "$file" 2>/dev/null; }

xdotool mousemove 0 0
started=$(date +%s%N)
start_app "$work/one.json" "$quillbeam" "$work/many.pnx"
echo "window settled after $((($(date +%s%N) - started) / 1000000)) ms"
wait_tries 600 sh -c "[ \$(grep -c '^    \"id\"' '$file') -eq $((panels + 1)) ]"
echo "imported panels on disk after $((($(date +%s%N) - started) / 1000000)) ms"

check "every panel on disk" "$(panel_ids | wc -l)" "$((panels + 1))"
check "every button on disk" "$(button_ids | wc -l)" "$((panels * 2))"
check "no id kept from the file" "$(grep -c '"in-' "$file")" "0"
check "panel ids unique" "$(panel_ids | sort | uniq -d | wc -l)" "0"
check "button ids unique" "$(button_ids | sort | uniq -d | wc -l)" "0"
check "the taken title numbered" "$(grep -c '"title": "Neuro (2)"' "$file")" "1"
check "the last panel last" "$(grep '"title"' "$file" | tail -n 1 | tr -d ' ')" '"title":"Imported09999",'

# The last imported panel is selected; a click on the first tab selects that one.
"$tool" grab "$win" "$work/imported.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
check "first tab not selected" "$("$tool" check "$work/imported.png" '50,15=#f4f4f6~3' >/dev/null && echo yes)" "yes"
xdotool mousemove --window "$win" 50 15 click 1
tab_selected() { "$tool" grab "$win" "$work/clicked.png" >/dev/null && "$tool" check "$work/clicked.png" '50,15=#dce7fd~3'; }
wait_until tab_selected
check "a click selects the first tab" "$(tab_selected >/dev/null 2>&1 && echo yes)" "yes"
check "still running" "$(kill -0 "${pids##* }" 2>/dev/null && echo yes)" "yes"
check "nothing crashed" "$(app_log | grep -ci 'crash\|fatal\|abort')" "0"

finish
