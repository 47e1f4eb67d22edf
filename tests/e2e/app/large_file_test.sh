#!/bin/sh
# The real program on a panel file of 10,000 panels with 20 buttons each (made here): the window
# appears with its tabs drawn, a click on a tab selects it, the program keeps running while the
# Templates folder is refreshed behind it, and every panel ends up as a template.
# Usage (under run_under_xvfb.sh): large_file_test.sh QUILLBEAM SCREENSHOT_TOOL
set -u
quillbeam=$1
tool=$2

. "$(dirname "$0")/app_session.sh"

panels=10000
awk -v panels=$panels -v marker="$private_marker" 'BEGIN {
    printf "["
    for (p = 0; p < panels; p++) {
        printf "%s\n  {\n    \"id\": \"panel-%05d\",\n    \"title\": \"Panel %05d\",\n    \"accentHex\": \"#3b82f6\",\n    \"buttons\": [", (p ? "," : ""), p, p
        for (b = 0; b < 20; b++) {
            printf "%s\n      {\n        \"id\": \"button-%05d-%02d\",\n        \"label\": \"Finding %d\",\n", (b ? "," : ""), p, b, b
            printf "        \"output\": \"Finding %d of panel %d %s\",\n        \"imagePath\": null,\n", b, p, marker
            printf "        \"x\": %d.0,\n        \"y\": %d.0,\n        \"width\": 150.0,\n        \"height\": 24.0,\n", 20 + (b % 2) * 170, 20 + int(b / 2) * 30
            printf "        \"colorHex\": \"#ef4444\",\n        \"textColorHex\": \"#ffffff\",\n        \"fontSize\": null,\n        \"cornerRadius\": null\n      }"
        }
        printf "\n    ]\n  }"
    }
    printf "\n]"
}' >"$work/large.json"

# The window, and below a tab's answer to a click, are waited for however long the build takes with
# 10,000 panels: a ThreadSanitizer build takes several times as long as the others.
start_tries=1200
started=$(date +%s%N)
start_app "$work/large.json" "$quillbeam"
shown_ms=$((($(date +%s%N) - started) / 1000000))
echo "window settled after $shown_ms ms"

# The first row of tabs: the first one selected, the second one not, until it is clicked.
tab_is() { "$tool" grab "$win" "$work/tabs.png" >/dev/null && "$tool" check "$work/tabs.png" "$1,15=$2~3"; }
# On a loaded machine the program may still be laying out 10,000 panels when the event barrier
# gives up: the tabs are checked once they are drawn.
wait_tries 600 tab_is 50 '#dce7fd'
check "first tab drawn selected" "$(tab_is 50 '#dce7fd' >/dev/null 2>&1 && echo yes)" "yes"
check "second tab drawn" "$(tab_is 130 '#f4f4f6' >/dev/null 2>&1 && echo yes)" "yes"
clicked=$(date +%s%N)
xdotool mousemove --window "$win" 130 15 click 1
wait_tries 600 tab_is 130 '#dce7fd'
echo "second tab shown selected $((($(date +%s%N) - clicked) / 1000000)) ms after the click"
check "a click selects the second tab" "$(tab_is 130 '#dce7fd' >/dev/null 2>&1 && echo yes)" "yes"
check "the first tab no longer selected" "$(tab_is 50 '#f4f4f6' >/dev/null 2>&1 && echo yes)" "yes"

templates() { find "$work/data/Quillbeam/Templates" -name '*.pnx' 2>/dev/null | wc -l; }
# Shown before the refresh is over: it is not part of the start.
echo "templates when the window had settled: $(templates)"
wait_tries 1200 sh -c "[ \$(find '$work/data/Quillbeam/Templates' -name '*.pnx' | wc -l) -ge $panels ]"
check "every panel became a template" "$(templates)" "$panels"
check "still running" "$(kill -0 "${pids##* }" 2>/dev/null && echo yes)" "yes"
check "window still there" "$(xdotool search --onlyvisible --name '^Quillbeam$' | head -n 1)" "$win"
check "nothing crashed" "$(app_log | grep -ci 'crash\|fatal\|abort')" "0"

finish
