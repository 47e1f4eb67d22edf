#!/bin/sh
# Buttons of the real program clicked while a terminal or another toolkit's text field has the
# focus: a 21-character output (pasted in the automatic speed, as a date and time can be) and a
# 2,000-character one arrive exactly in xterm, in xfce4-terminal (a VTE terminal), in Tk and in GTK,
# never as a ^V.
# Usage (under run_under_xvfb.sh): terminals_test.sh QUILLBEAM PANELS_FILE TK_SINK GTK_SINK
set -u
quillbeam=$1
panels=$2
tk_sink=$3
gtk_sink=$4
. "$(dirname "$0")/app_session.sh"

# The panel's outputs, as panels.json holds them.
python3 -c '
import json, sys
buttons = json.load(open(sys.argv[1]))[0]["buttons"]
for b in buttons:
    open(sys.argv[2] + "/" + b["label"] + ".txt", "w", encoding="utf-8").write(b["output"])
' "$panels" "$work"
LC_ALL=C.UTF-8
export LC_ALL

# start_terminal NAME: xterm or xfce4-terminal running a shell that puts the terminal in raw mode
# and appends every byte it reads to $work/NAME.in; $target is its top-level window.
start_terminal() {
    : >"$work/$1.in"
    shell='stty raw -echo && echo ready > "$1.part" && mv "$1.part" "$1" && exec cat >> "$2"'
    if [ "$1" = xterm ]; then
        xterm -u8 -title "$1 target" -geometry 80x24 -e /bin/sh -c "$shell" sh "$work/$1.ready" \
            "$work/$1.in" 2>/dev/null & pids="$pids $!"
    else
        # A text with a line break would wait behind its question whether to paste it; without its
        # server it needs no session bus.
        mkdir -p "$work/config/xfce4/terminal"
        printf '[Configuration]\nMiscShowUnsafePasteDialog=FALSE\n' >"$work/config/xfce4/terminal/terminalrc"
        XDG_CONFIG_HOME="$work/config" xfce4-terminal --disable-server --title "$1 target" --geometry 80x24 \
            -x /bin/sh -c "$shell" sh "$work/$1.ready" "$work/$1.in" 2>/dev/null & pids="$pids $!"
    fi
    ready() { [ -s "$work/$1.ready" ]; }
    wait_tries 300 ready "$1" || { echo "FAILED: $1 did not start"; failures=$((failures + 1)); return 1; }
    target=$(wait_for xdotool search --onlyvisible --name "^$1 target\$" | head -n 1)
}
terminal_text() { cat "$work/$1.in"; }

# start_script NAME PROGRAM SCRIPT: the Tk or GTK text field, fed commands through a pipe.
start_script() {
    mkfifo "$work/$1.commands"
    sleep 600 >"$work/$1.commands" & pids="$pids $!"
    "$2" "$3" "$work/$1.out" <"$work/$1.commands" >"$work/$1.log" 2>/dev/null & pids="$pids $!"
    started() { grep -q '^ready' "$work/$1.log"; }
    wait_tries 300 started "$1" || { echo "FAILED: $1 did not start"; failures=$((failures + 1)); return 1; }
    inner=$(sed -n 's/^ready //p' "$work/$1.log")
    target=$(wait_for xdotool search --onlyvisible --name "^$1 text\$" | head -n 1)
}
# script_text NAME: what its field holds now (it answers "ok" once the file is written).
script_text() {
    answers=$(grep -c . "$work/$1.log")
    echo save >"$work/$1.commands"
    more() { [ "$(grep -c . "$work/$2.log")" -gt "$1" ]; }
    wait_until more "$answers" "$1" && cat "$work/$1.out"
}
script_clear() {
    answers=$(grep -c . "$work/$1.log")
    echo clear >"$work/$1.commands"
    more() { [ "$(grep -c . "$work/$2.log")" -gt "$1" ]; }
    wait_until more "$answers" "$1"
}

start_app "$panels" "$quillbeam"

# try NAME READER CLEARER: each button clicked with the target in front, and what it received.
try() {
    for label in Short Long; do
        xdotool windowactivate --sync "$target" 2>/dev/null
        active() { [ "$(xdotool getactivewindow)" = "$target" ]; }
        wait_until active || echo "note: $1 is not the active window"
        x=$((canvas_left + 85))
        [ "$label" = Long ] && x=$((canvas_left + 275))
        xdotool mousemove --window "$win" "$x" $((canvas_top + 50)) click 1
        handled
        expected=$(cat "$work/$label.txt")
        arrived() { [ "$("$2" "$1")" = "$3" ]; }
        wait_tries 150 arrived "$1" "$2" "$expected"
        got=$("$2" "$1")
        if [ "$got" = "$expected" ]; then
            echo "ok: the ${label} output arrived exactly in $1"
        else
            echo "FAILED: the ${label} output in $1: got $(printf %s "$got" | wc -c) bytes, starting '$(printf %s "$got" | head -c 40 | od -An -c | tr -s ' ' | head -n 2)'"
            failures=$((failures + 1))
        fi
        "$3" "$1"
    done
}
clear_terminal() { : >"$work/$1.in"; }

start_terminal xterm && try xterm terminal_text clear_terminal
start_terminal xfce4-terminal && try xfce4-terminal terminal_text clear_terminal
start_script tk wish "$tk_sink" && try tk script_text script_clear
start_script gtk /usr/bin/python3 "$gtk_sink" && try gtk script_text script_clear
finish
