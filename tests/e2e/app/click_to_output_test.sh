#!/bin/sh
# A click on a button of the real program types its expanded output into the program that has the
# keyboard focus, exactly, and the focus stays there.
# Usage (under run_under_xvfb.sh): click_to_output_test.sh QUILLBEAM TEXT_SINK PANELS_FILE
set -u
quillbeam=$1
sink_bin=$2
panels=$3

work=$(mktemp -d)
pids=
cleanup() {
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

wait_for() {
    tries=0
    while [ $tries -lt 200 ]; do
        out=$("$@" 2>/dev/null)
        [ -n "$out" ] && { echo "$out"; return 0; }
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

mkdir -p "$work/data/Quillbeam"
cp "$panels" "$work/data/Quillbeam/panels.json"
# The migration has nothing to move here.
echo complete >"$work/data/Quillbeam/.migration_v1_complete"

# The sink keeps reading commands from this pipe until the test ends.
mkfifo "$work/commands"
sleep 600 >"$work/commands" & pids="$pids $!"
"$sink_bin" "$work/received.txt" notes <"$work/commands" >"$work/sink.log" 2>&1 & pids="$pids $!"
sink=$(wait_for xdotool search --onlyvisible --name '^notes$' | head -n 1)
[ -n "$sink" ] || { echo "FAILED: the notes client did not appear"; exit 1; }

XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb "$quillbeam" >"$work/app.log" 2>&1 & pids="$pids $!"
win=$(wait_for xdotool search --onlyvisible --name '^Quillbeam$' | head -n 1)
[ -n "$win" ] || { echo "FAILED: no Quillbeam window"; cat "$work/app.log"; exit 1; }
tries=0
while [ "$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')" != "389x796" ] && [ $tries -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
sleep 0.5

xdotool windowactivate --sync "$sink"
# The one button fills the top of the canvas.
xdotool mousemove --window "$win" 195 110 click 1

expected="Seen $(date +%Y): ß ü € — ok"
tries=0
while [ "$(cat "$work/received.txt" 2>/dev/null)" != "$expected" ] && [ $tries -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
received=$(cat "$work/received.txt" 2>/dev/null)
status=0
if [ "$received" = "$expected" ]; then
    echo "ok: the button's expanded output arrived exactly"
else
    echo "FAILED: expected '$expected', got '$received'"
    status=1
fi
active=$(xdotool getactivewindow)
if [ "$active" = "$sink" ]; then
    echo "ok: the focus stayed in the notes client"
else
    echo "FAILED: the focus moved to $active"
    status=1
fi
[ $status -eq 0 ] || cat "$work/app.log"
exit $status
