#!/bin/sh
# Buttons of the real program that paste an image or open a link or file: the notes client gets the
# image's bytes unchanged with their type, the clipboard gets back what it held, the desktop opener
# is asked for the right address, and the focus never leaves the notes client.
# When the session ends the program, the clipboard manager keeps what the user had copied.
# Usage (under run_under_xvfb.sh): image_and_link_test.sh QUILLBEAM TEXT_SINK CLIPBOARD_TOOL
#     CLIPBOARD_MANAGER_TOOL
set -u
quillbeam=$1
sink_bin=$2
clipboard_tool=$3
clipboard_manager_tool=$4
here=$(dirname "$0")
. "$here/app_session.sh"

mkdir -p "$work/images" "$work/bin"
cp "$here/scan.png" "$work/images/scan.png"
cp "$here/photo.JPG" "$work/images/wound photo.JPG"
echo "Dear colleague" >"$work/letter of referral.txt"
# A one-pixel GIF, which targets take only as PNG.
echo R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs= | base64 -d >"$work/images/marker.gif"

# Stands in for the desktop's opener: one line of bracketed arguments per call.
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
for arg; do printf '[%s]' "\$arg"; done >>"$work/opened.txt"
echo >>"$work/opened.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"

# One column of buttons, 80 pixels high every 100 pixels from the top of the canvas.
button() {
    cat <<BUTTON
      {
        "id": "$1",
        "label": "$2",
        "output": "$3",
        "imagePath": null,
        "x": 0.0,
        "y": $4.0,
        "width": 360.0,
        "height": 80.0,
        "colorHex": "#e2e8f0",
        "textColorHex": "#1e293b",
        "fontSize": null,
        "cornerRadius": null
      }
BUTTON
}
{
    echo '[ { "id": "9a0c7e52-31f4-4d8b-b6a2-5c1e0f9d4b01", "title": "Outputs", "accentHex": "#3b82f6",'
    echo '    "buttons": ['
    button 1f6b0d2e-7a41-4c55-9e3a-0b8d2c6f5a11 Scan "{{image:$work/images/scan.png}}" 0
    echo ,
    button 2e7c1f3a-8b52-4d66-8f4b-1c9e3d7a6b22 Photo "{{image:$work/images/wound photo.JPG}}" 100
    echo ,
    button 3f8d2a4b-9c63-4e77-a05c-2d0f4e8b7c33 Site "  {{url:example.org/path?q=1}}  " 200
    echo ,
    button 4a9e3b5c-0d74-4f88-b16d-3e1a5f9c8d44 Mail "{{url:mailto:clinic@example.org?subject=Referral}}" 300
    echo ,
    button 5b0f4c6d-1e85-4a99-827e-4f2b6a0d9e55 Letter "{{file:$work/letter of referral.txt}}" 400
    echo ,
    button 6c1a5d7e-2f96-4b0a-938f-5a3c7b1e0f66 Marker "{{image:$work/images/marker.gif}}" 500
    echo '    ] } ]'
} >"$work/panels.json"

start_sink "$sink_bin"
start_app "$work/panels.json" env "PATH=$work/bin:$PATH" "$quillbeam"
app_pid=${pids##* }

# A clipboard manager, as desktops run one.
mkfifo "$work/manager-input"
sleep 600 >"$work/manager-input" & pids="$pids $!"
"$clipboard_manager_tool" <"$work/manager-input" >"$work/manager.log" 2>&1 & pids="$pids $!"
wait_until grep -q ready "$work/manager.log" || { echo "FAILED: the clipboard manager did not start"; exit 1; }

# Another program's text is on the clipboard before the pastes.
mkfifo "$work/clipboard-input"
# Not a pause: keeps the tool's input open (see start_sink) until cleanup.
sleep 600 >"$work/clipboard-input" & pids="$pids $!"
"$clipboard_tool" take "Copied before: Größe 3 cm" <"$work/clipboard-input" >"$work/clipboard.log" 2>&1 &
pids="$pids $!"
wait_until grep -q ready "$work/clipboard.log" || { echo "FAILED: the clipboard tool did not start"; exit 1; }
# Each look at the clipboard is kept in $work/clipboard for the checks that follow it.
clipboard_is_back() {
    "$clipboard_tool" dump >"$work/clipboard"
    [ "$(clipboard_text)" = "Copied before: Größe 3 cm" ] && [ -z "$(clipboard_images)" ]
}
clipboard_text() { sed -n 's/^text\/plain\t//p' "$work/clipboard" | base64 -d; }
clipboard_images() { cut -f1 "$work/clipboard" | grep '^image/'; }
wait_until clipboard_is_back || { echo "FAILED: the clipboard does not hold the text"; exit 1; }

xdotool windowactivate --sync "$sink"
# The canvas's top left in the window, below the panel tabs and the quick-actions bar (clicks aim
# at a button's middle, so a few pixels either way do not matter).
left=$canvas_left
top=$canvas_top
click() {
    xdotool mousemove --window "$win" $((left + 180)) $((top + $1 + 40)) click 1
}

# image_paste Y FILE TYPE: the button at Y pastes FILE as TYPE and leaves the clipboard as it was.
image_paste() {
    rm -f "$work/received.txt.image" "$work/received.txt.image-type" "$work/received.txt.hint"
    click "$1"
    wait_tries 50 test -f "$work/received.txt.image"
    if cmp -s "$work/images/$2" "$work/received.txt.image"; then
        echo "ok: $2 pasted byte for byte"
    else
        echo "FAILED: $2 did not arrive unchanged"
        failures=$((failures + 1))
    fi
    check "$2 pasted as $3" "$(cat "$work/received.txt.image-type" 2>/dev/null)" "$3"
    check "$2 paste asks clipboard managers to forget it" "$(cat "$work/received.txt.hint" 2>/dev/null)" "secret"
    # The clipboard comes back a moment after the paste.
    wait_tries 20 clipboard_is_back
    check "clipboard text after pasting $2" "$(clipboard_text)" "Copied before: Größe 3 cm"
    check "images left on the clipboard after pasting $2" "$(clipboard_images)" ""
    check "focus after pasting $2" "$(xdotool getactivewindow)" "$sink"
}
# The first target is slow to read: the clipboard must not be given back before it has.
sink_command slow
image_paste 0 scan.png image/png
image_paste 100 "wound photo.JPG" image/jpeg
check "text typed by the image pastes" "$(cat "$work/received.txt")" ""

# A GIF goes out converted to PNG.
rm -f "$work/received.txt.image" "$work/received.txt.image-type"
click 500
wait_tries 50 test -f "$work/received.txt.image"
check "marker.gif pasted as" "$(cat "$work/received.txt.image-type" 2>/dev/null)" "image/png"
check "marker.gif pasted bytes" "$(head -c 4 "$work/received.txt.image" 2>/dev/null | tail -c 3)" "PNG"
wait_tries 20 clipboard_is_back
check "clipboard text after pasting marker.gif" "$(clipboard_text)" "Copied before: Größe 3 cm"

# opens Y ADDRESS: the button at Y asks the opener for ADDRESS, and for nothing else.
calls=0
opened_at_least() { [ "$(wc -l <"$work/opened.txt" 2>/dev/null || echo 0)" -ge "$1" ]; }
opens() {
    calls=$((calls + 1))
    click "$1"
    wait_tries 50 opened_at_least $calls
    check "opener asked for $2" "$(sed -n "${calls}p" "$work/opened.txt" 2>/dev/null)" "[$2]"
    check "focus after asking for $2" "$(xdotool getactivewindow)" "$sink"
}
opens 200 "https://example.org/path?q=1"
opens 300 "mailto:clinic@example.org?subject=Referral"
opens 400 "file://$work/letter%20of%20referral.txt"
check "calls of the opener" "$(wc -l <"$work/opened.txt")" "$calls"

# The pastes left the user's text on the clipboard, held by the program. The session ends it: the
# text goes to the clipboard manager, and stays on the clipboard after the program is gone.
kill -TERM "$app_pid"
wait_tries 100 sh -c "! kill -0 $app_pid 2>/dev/null"
check "program ended" "$(kill -0 "$app_pid" 2>/dev/null && echo running)" ""
check "clipboard manager asked to save" "$(grep -c saved "$work/manager.log")" "1"
"$clipboard_tool" dump >"$work/clipboard"
check "clipboard text after the program ended" "$(clipboard_text)" "Copied before: Größe 3 cm"
finish
