# Shared by the end-to-end scripts of the real program (sourced, POSIX sh): a temporary folder
# removed at exit, polling, checks, the notes client that holds the focus and the program itself.
# After start_sink: $sink (its window) and $work/received.txt (its text). After start_app: $win.

# Text the user could have written: every path of a test lies under a folder named with it, and the
# tests' panel data carry it in titles, labels, outputs and file names. The program may log what
# failed and the system's reason, never this.
private_marker=QbPrivateText7Q
work=$(mktemp -d -t "$private_marker.XXXXXX")
pids=
failures=0
cleanup() {
    stop_all
    clean=$?
    rm -rf "$work"
    [ $clean -eq 0 ] || exit 1
}
trap cleanup EXIT INT TERM

# stop_all: ends every program the test started, then fails (returns 1) when anything the program
# wrote to its log or to a crash report holds the marker. A test that replaces the trap calls it
# and ends with exit 1 on that failure, once it has cleaned up.
stop_all() {
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null
    pids=
    leaks=$(grep -l -- "$private_marker" "$work"/app*.log* "$work"/data/Quillbeam/CrashReports/* 2>/dev/null)
    if [ -n "$leaks" ]; then
        echo "FAILED: user text in what the program wrote:"
        grep -n -- "$private_marker" $leaks
        return 1
    fi
}
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
# How many times longer a bounded wait may last (the ThreadSanitizer build sets it; its programs
# run several times slower). A wait still ends as soon as its condition holds.
time_scale=${QB_TEST_TIME_SCALE:-1}

# Where the column's parts lie in the window at its first size (389 x 796): the left edge of the
# column's content, the top of the quick-actions bar right below the panel tabs, and the canvas's
# top-left corner. In view mode the bar takes 48 pixels above the canvas's area; the canvas is
# centred in what is left, so it sits 24 pixels lower than in edit mode, which has no bar.
column_left=14
bar_top=42
canvas_left=15
canvas_top=99
edit_canvas_top=75

check() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected '$3', got '$2'"
        failures=$((failures + 1))
    fi
}

# Polls a command until its output is non-empty (about 20 s at most: CI machines can be busy; all
# bounds here grow with the time scale).
wait_for() {
    wait_for_tries 200 "$@"
}

# wait_for_tries N COMMAND...: the same with N tries 0.1 s apart.
wait_for_tries() {
    tries=0
    limit=$(($1 * time_scale))
    shift
    while [ $tries -lt "$limit" ]; do
        out=$("$@" 2>/dev/null)
        [ -n "$out" ] && { echo "$out"; return 0; }
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

# Polls a command until it succeeds (about 10 s at most).
wait_until() {
    wait_tries 100 "$@"
}

# wait_tries N COMMAND...: the same with N tries 0.1 s apart.
wait_tries() {
    tries=0
    limit=$(($1 * time_scale))
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -ge "$limit" ] && return 1
        sleep 0.1
    done
}

# start_sink TEXT_SINK: the notes client, reading commands from a pipe until the test ends.
start_sink() {
    mkfifo "$work/commands"
    # Not a pause: a writer that never writes keeps the pipe open between commands, until cleanup.
    sleep 600 >"$work/commands" & pids="$pids $!"
    "$1" "$work/received.txt" notes <"$work/commands" >"$work/sink.log" 2>&1 & pids="$pids $!"
    sink=$(wait_for xdotool search --onlyvisible --name '^notes$' | head -n 1)
    [ -n "$sink" ] || { echo "FAILED: the notes client did not appear"; exit 1; }
}

# sink_command COMMAND: one of the notes client's commands, once it has taken it.
sink_command() {
    answers=$(grep -c . "$work/sink.log")
    echo "$1" >"$work/commands"
    wait_until sink_answered_more_than "$answers"
}
sink_answered_more_than() { [ "$(grep -c . "$work/sink.log")" -gt "$1" ]; }

# templates_are N: the support folder's Templates holds N panel files. A condition given to the
# waits is a command run at each try: a test written inline ([ "$(...)" ... ]) would be expanded
# once, before the first try.
templates_are() { [ "$(ls "$work/data/Quillbeam/Templates" 2>/dev/null | grep -c '\.pnx$')" -eq "$1" ]; }

# start_app PANELS_FILE COMMAND...: the program on a fresh data folder holding that panel file,
# once its window has settled at its size and its main screen has drawn its first frame (the
# start-up trace's "first frame" line: the main screen is built after the window is shown, and a
# slow build, a sanitizer's above all, would otherwise take the first clicks on an empty window). A
# test whose program takes long to show its window sets start_tries (tries 0.1 s apart; 200 when
# unset). Its output goes to $work/app.log; the log of a start before is kept beside it (app.log.N),
# for the check at the end.
start_app() {
    mkdir -p "$work/data/Quillbeam"
    cp "$1" "$work/data/Quillbeam/panels.json"
    shift
    # The migration has nothing to move here.
    echo complete >"$work/data/Quillbeam/.migration_v1_complete"
    launch_app "$@"
}

# launch_app COMMAND...: the program on the data folder as it is, as start_app starts it.
launch_app() {
    keep_app_log
    XDG_DATA_HOME="$work/data" QT_LOGGING_RULES="quillbeam.app.startup.info=true" "$@" >"$work/app.log" 2>&1 &
    pids="$pids $!"
    win=$(wait_for_tries "${start_tries:-200}" xdotool search --onlyvisible --name '^Quillbeam$' | head -n 1)
    [ -n "$win" ] || { echo "FAILED: no Quillbeam window"; cat "$work/app.log"; exit 1; }
    wait_tries 100 window_has_size "$win" 389x796
    wait_tries "${start_tries:-200}" grep -q '^quillbeam.app.startup: first frame' "$work/app.log" ||
        echo "note: no first frame in the program's start-up trace"
    # The window was shown before this asks: the program has drawn its first frame once it has
    # handled what the show brought it.
    handled
}

# add_template NAME: a template file NAME.pnx in the support folder's Templates, read from the
# standard input; written before start_app, it is among the builder's chips.
add_template() {
    mkdir -p "$work/data/Quillbeam/Templates"
    cat >"$work/data/Quillbeam/Templates/$1.pnx"
}

# open_builder SCREENSHOT_TOOL PANELS_FILE COMMAND...: the program started as start_app starts it,
# in edit mode with the panel builder open in place of the inspector, the pointer out of the way.
# Returns once the builder's list is filled: one of the test's templates draws a chip of #ff00ff,
# the only magenta on the screen, right of the column.
open_builder() {
    builder_tool=$1
    shift
    xdotool mousemove 0 0
    start_app "$@"
    # Edit mode opens the inspector; the footer's builder button (the second) swaps it for the builder.
    click_switch
    wait_tries 50 has_geometry 769x796 || { echo "FAILED: no inspector (the window is $(geometry))"; exit 1; }
    click_footer $((36 + 18))
    wait_tries 50 has_geometry 889x796 || { echo "FAILED: no panel builder (the window is $(geometry))"; exit 1; }
    xdotool mousemove 0 0
    "$builder_tool" wait "$win" 389,0,500,796 '#ff00ff' 1000 >/dev/null
}

# keep_app_log: moves the program's log aside (app.log.N) for a new start.
keep_app_log() {
    [ -e "$work/app.log" ] || return 0
    kept=1
    while [ -e "$work/app.log.$kept" ]; do kept=$((kept + 1)); done
    mv "$work/app.log" "$work/app.log.$kept"
}

# window_size WINDOW: the window's size now, as WxH.
window_size() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
# window_has_size WINDOW WxH: the window has that size now.
window_has_size() { [ "$(window_size "$1")" = "$2" ]; }

# geometry: the program's window's size now, as WxH; has_geometry WxH: it has that size now.
geometry() { window_size "$win"; }
has_geometry() { window_has_size "$win" "$1"; }

# received_is TEXT: the notes client has received exactly that text.
received_is() { [ "$(cat "$work/received.txt" 2>/dev/null)" = "$1" ]; }

# The footer: a row of 40-pixel cells ending 8 pixels above the window's bottom; the column does
# not move on the screen when the window grows. click_footer X: a click X pixels into the column
# (the gear, the first icon in view mode, at 18; the panel builder, the second in edit mode, at 54).
# click_switch [OFFSET]: the edit-mode switch at the column's right end, OFFSET pixels further in
# (with a side panel on the left, the column is the panel's width further into the window).
footer_y=$((796 - 8 - 20))
click_footer() { xdotool mousemove --window "$win" $((column_left + $1)) "$footer_y" click 1; }
click_switch() { click_footer $((340 + ${1:-0})); }

# handled: returns once the program has handled every click and key sent to it before, as far as
# it does so at once (what it starts then may end later). The tool is given by the test's
# environment.
handled() {
    "${QB_EVENT_BARRIER:?the tests set QB_EVENT_BARRIER to the event barrier tool}" "$win" ||
        echo "note: the program did not answer the event barrier"
}

# click_at "X Y": a click at that place of the window, once the program has handled it.
click_at() {
    set -- $1
    xdotool mousemove --window "$win" "$1" "$2" click 1
    handled
}

# program_windows: the program's visible windows, sorted: the main window, and one more for each
# open menu, picker or dialog. only_main_window: none of those others is still mapped.
program_windows() { xdotool search --onlyvisible --class quillbeam 2>/dev/null | sort; }
only_main_window() { [ "$(program_windows | grep -c .)" -eq 1 ]; }

# menu_drawn IDS: the program's window that is not among IDS (its windows before) has painted a
# menu's separator lines, a colour found nowhere else; $tool is the test's screenshot tool. Qt
# grabs the keyboard as it shows a menu, before the menu paints: from then on the keys reach the
# menu, not the notes client that has the focus.
menu_drawn() {
    menu=$(program_windows | grep -vxF "$1" | tail -n 1)
    [ -n "$menu" ] && "${tool:?the test names its screenshot tool}" wait "$menu" 0,0,400,800 '#c2c6d6' 100 >/dev/null
}

# open_menu_at "X Y": a right-click at that place of the window; returns once its menu is drawn, or
# fails (returns 1). A menu or dialog closed just before keeps the pointer until its window is
# gone, and a click then would only close it: the click waits for that and for the program to have
# handled what came before.
open_menu_at() {
    wait_until only_main_window || return 1
    handled
    menus_before=$(program_windows)
    set -- $1
    xdotool mousemove --window "$win" "$1" "$2" click 3
    wait_until menu_drawn "$menus_before"
}

# open_submenu KEYS...: keys to the open menu that open one of its submenus; returns once that is
# drawn, or fails (returns 1).
open_submenu() {
    menus_before=$(program_windows)
    xdotool key "$@"
    wait_until menu_drawn "$menus_before"
}

# window_gone NAME: no visible window has that exact name.
window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# app_log: the program's log without the start-up trace.
app_log() { grep -v '^quillbeam.app.startup: ' "$work/app.log"; }

# Ends the script: the program's log on failure.
finish() {
    if [ $failures -ne 0 ]; then
        cat "$work/app.log"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
