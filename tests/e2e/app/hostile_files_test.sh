#!/bin/sh
# The real program on hostile files, each start from a fresh support folder: a support folder that
# cannot be made ends the program at once with the reason on standard error; JSON nested 100,000
# deep in the panel file, a launch file, a template or the preference file never crashes it, is
# refused, and is neither written over nor copied (but for the panel file's emergency copy).
# Usage (under run_under_xvfb.sh): hostile_files_test.sh QUILLBEAM PANELS_FILE
set -u
quillbeam=$1
panels=$2

. "$(dirname "$0")/app_session.sh"

deep=100000
# deep_json PREFIX SUFFIX: PREFIX, 100,000 "[", as many "]", SUFFIX.
deep_json() {
    printf '%s' "$1"
    head -c $deep /dev/zero | tr '\0' '['
    head -c $deep /dev/zero | tr '\0' ']'
    printf '%s' "$2"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The program started last is still running (it did not crash).
app_alive() { kill -0 "${pids##* }" 2>/dev/null && echo yes; }
emergency_copy_made() { ls "$work/data/Quillbeam/Backups" 2>/dev/null | grep -q '^panels_emergency_.*\.json$'; }
# stop_app: closes the window of the running program and forgets it.
stop_app() {
    kill "${pids##* }" 2>/dev/null
    wait "${pids##* }" 2>/dev/null
    rm -rf "$work/data"
}

# 1. The support folder cannot be made: its parent is a file. The bound of a second is for the
# program's own work: as root it runs ahead of whatever else loads the machine, so that waiting for
# a processor does not count.
echo plain >"$work/not-a-folder"
ahead=
[ "$(id -u)" = 0 ] && ahead="nice -n -15"
start=$(now_ms)
XDG_DATA_HOME="$work/not-a-folder/data" $ahead timeout $((10 * time_scale)) "$quillbeam" >"$work/app-failed.out.log" 2>"$work/app-failed.err.log"
code=$?
took=$(($(now_ms) - start))
check "exit code when the support folder cannot be made" "$([ $code -ne 0 ] && [ $code -ne 124 ] && echo non-zero)" "non-zero"
check "ends within a second" "$([ $took -lt $((1000 * time_scale)) ] && echo yes)" "yes"
check "says why on standard error" "$(grep -c "Quillbeam could not start: File exists" "$work/app-failed.err.log")" "1"
check "without the folder's path, which holds the user's name" "$(grep -c "$work" "$work/app-failed.err.log")" "0"

# 2. The panel file nested 100,000 deep, at the top level and inside "interactiveSpec": the
# window shows the recovery screen, the file stays as it was and its emergency copy is exact.
n=0
for place in top spec; do
    n=$((n + 1))
    if [ $place = top ]; then
        deep_json '' '' >"$work/deep.json"
    else
        deep_json '[{"title":"Deep","buttons":[],"kind":"interactive","interactiveSpec":{"items":' '}}]' \
            >"$work/deep.json"
    fi
    start_app "$work/deep.json" "$quillbeam"
    # The failed load makes the emergency copy (renamed into place whole) and then shows the
    # recovery screen.
    wait_until emergency_copy_made
    handled
    check "$place: running with a deep panel file" "$(app_alive)" "yes"
    check "$place: panel file unchanged" "$(cmp -s "$work/deep.json" "$work/data/Quillbeam/panels.json" && echo same)" "same"
    copies=$(ls "$work/data/Quillbeam/Backups" 2>/dev/null | grep -c '^panels_emergency_.*\.json$')
    check "$place: one emergency copy" "$copies" "1"
    copy=$(ls "$work/data/Quillbeam/Backups"/panels_emergency_*.json 2>/dev/null | head -n 1)
    check "$place: the copy holds the file's bytes" "$(cmp -s "$work/deep.json" "$copy" && echo same)" "same"
    check "$place: no templates made" "$(ls "$work/data/Quillbeam/Templates" 2>/dev/null | wc -l)" "0"
    stop_app
done

# 3. An ordinary panel file, with a deep launch file, a deep template and a deep preference file.
mkdir -p "$work/data/Quillbeam/Templates"
deep_json '{"title":"Deep template","buttons":[{"label":"A","x":1,"y":1,"width":60,"height":30,"later":' '}]}' \
    >"$work/data/Quillbeam/Templates/Deep template.pnx"
cp "$work/data/Quillbeam/Templates/Deep template.pnx" "$work/template.pnx"
deep_json '{"settings.fontFamily":"Serif","later":' '}' >"$work/data/Quillbeam/preferences.json"
cp "$work/data/Quillbeam/preferences.json" "$work/preferences.json"
deep_json '{"title":"Launched","buttons":[],"later":' '}' >"$work/Launched.pnx"
start_app "$panels" "$quillbeam" "$work/Launched.pnx"
# The launch file is refused with a line in the log; the templates refresh comes after the first
# frame and is done once every panel has its template.
wait_until grep -q 'Error importing panel from path: JSON nested deeper than' "$work/app.log"
templates=$(($(grep -c '"title"' "$panels") + 1))
wait_until templates_are $templates
handled
check "running with deep launch, template and preference files" "$(app_alive)" "yes"
check "the launch file added nothing" "$(grep -c '"Launched"' "$work/data/Quillbeam/panels.json")" "0"
check "the deep template is left as it was" \
    "$(cmp -s "$work/template.pnx" "$work/data/Quillbeam/Templates/Deep template.pnx" && echo same)" "same"
check "the deep preference file is left as it was" \
    "$(cmp -s "$work/preferences.json" "$work/data/Quillbeam/preferences.json" && echo same)" "same"
wait_until templates_are $templates
check "the panels refreshed the templates" "$(ls "$work/data/Quillbeam/Templates" | grep -c '\.pnx$')" "$templates"
stop_app

finish
