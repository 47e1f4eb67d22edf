#!/bin/sh
# The update section's check in the real program reaches the network: the program loads its
# network module at the first check and opens a TLS connection to the feed's address, which a
# loopback listener here records and then closes. The section shows the connection error and the
# log names the network's failure, not the module's. The automatic-check switch, clicked off and on
# again, shows the choice after each restart of the program.
# Usage (under run_under_xvfb.sh): update_check_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

# A listener on a free port: it writes the port, then the first bytes of the first connection in
# hexadecimal, and closes that connection.
python3 -c '
import os, socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
connection, _ = server.accept()
first = connection.recv(16)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(first.hex())
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
connection.close()
' "$work/port" "$work/hello" & pids="$pids $!"
has_port() { [ -s "$work/port" ]; }
wait_until has_port
port=$(cat "$work/port")

mkdir -p "$work/data/Quillbeam"
printf '{"settings.updateFeedUrl": "https://127.0.0.1:%s/appcast.xml"}\n' "$port" \
    >"$work/data/Quillbeam/preferences.json"

# open_about: the gear, as in the settings test, opens the panel on General; then its About tab.
open_about() {
    "$tool" grab "$win" "$work/start.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
    corner=$("$tool" grid "$work/start.png" '#fafafa~2') || { echo "FAILED: no canvas grid"; exit 1; }
    ox=${corner%,*}
    xdotool mousemove --window "$win" $((ox + 18)) $((796 - 8 - 20)) click 1
    wait_tries 50 window_has_size "$win" 869x796
    check "the settings panel opens" "$(window_size "$win")" "869x796"
    xdotool mousemove 0 0
    "$tool" wait "$win" 808,760,1,1 '#d5d5da~6' 1 >/dev/null
    xdotool mousemove --window "$win" 745 73 click 1
    handled
    xdotool mousemove 0 0
}

# The program, its process id in $app.
launch() {
    xdotool mousemove 0 0
    start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 "$quillbeam"
    app=${pids##* }
}

# switch_is_on: the switch's track is blue where its knob is not.
switch_is_on() { "$tool" wait "$win" 786,418,4,4 '#0057bf~8' 16 >/dev/null; }
# restart: ends the program (each choice is written when it is made) and starts it again.
restart() {
    kill "$app"
    wait_until window_gone Quillbeam
    launch
    open_about
}

launch
open_about

# The About tab's Check for Updates Now button.
xdotool mousemove --window "$win" 629 462 click 1
handled
xdotool mousemove 0 0

has_hello() { [ -s "$work/hello" ]; }
wait_until has_hello
# A TLS record of the handshake kind (0x16) opens what the program sent.
check "the check opened a TLS connection to the feed's address" "$(cut -c1-2 "$work/hello" 2>/dev/null)" "16"
check_failed_logged() { grep -q "Update check failed: " "$work/app.log"; }
wait_until check_failed_logged
check "the log names the check's failure" "$(grep -c "Update check failed: " "$work/app.log")" "1"
check "the network module was there" "$(grep -c "network module" "$work/app.log")" "0"

# The automatic-check switch: on at first, clicked off, still off after a restart, clicked on, on
# after the next.
switch_is_on
check "the switch starts on" "$?" "0"
xdotool mousemove --window "$win" 806 421 click 1
handled
xdotool mousemove 0 0
stored_off() { grep -q '"settings.autoUpdateCheck": *false' "$work/data/Quillbeam/preferences.json"; }
wait_until stored_off
check "the choice off is stored" "$(grep -c '"settings.autoUpdateCheck": *false' "$work/data/Quillbeam/preferences.json")" "1"
restart
# Once the section is drawn (its check button's face), the switch's track holds no blue.
"$tool" wait "$win" 430,450,20,8 "#e6e6ea~6" 160 >/dev/null
"$tool" grab "$win" "$work/off.png" >/dev/null
off_blue=$("$tool" print "$work/off.png" 786,418,4,4 | grep -c 0057bf)
check "the switch shows off after a restart" "$off_blue" "0"
xdotool mousemove --window "$win" 806 421 click 1
handled
xdotool mousemove 0 0
switch_is_on
check "the switch turns on again" "$?" "0"
restart
switch_is_on
check "the switch shows on after the next restart" "$?" "0"
finish
