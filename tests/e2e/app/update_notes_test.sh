#!/bin/sh
# The update section of the real program checks a feed over https whose one item's release notes
# fill the 4 MiB the check reads: the window answers throughout, a click on another tab and back
# while the notes show is answered at once, and the notes shown are cut (the page holding them is a
# few screens tall, not the thousands the whole notes would make). The feed comes from a local https
# server whose certificate a throwaway authority made here signs; the program trusts that authority
# alone through the test build's QB_TEST_TRUSTED_ROOTS.
# Usage (under run_under_xvfb.sh): update_notes_test.sh QUILLBEAM SCREENSHOT_TOOL PANELS_FILE
set -u
quillbeam=$1
tool=$2
panels=$3
. "$(dirname "$0")/app_session.sh"

tls="$work/tls"
mkdir -p "$tls"
make_certificates() {
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Quillbeam test authority" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign \
        -keyout "$tls/ca.key" -out "$tls/ca.pem" &&
        openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" \
            -out "$tls/server.csr" &&
        printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$tls/server.ext" &&
        openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
            -days 1 -extfile "$tls/server.ext" -out "$tls/server.pem"
}
make_certificates >"$tls/openssl.log" 2>&1 ||
    { echo "FAILED: no certificates"; cat "$tls/openssl.log"; exit 1; }

# A newer Windows item whose notes are words up to the size limit, on one line as the section
# joins them.
python3 -c '
import sys
head = b"<rss><channel><item><title>Next</title><description><![CDATA["
tail = (b"]]></description><enclosure sparkle:os=\"windows\" sparkle:shortVersionString=\"999.0\" "
        b"sparkle:version=\"999\" url=\"https://127.0.0.1/Setup.exe\" /></item></channel></rss>")
room = 4 * 1024 * 1024 - len(head) - len(tail)
open(sys.argv[1], "wb").write(head + (b"notes " * room)[:room] + tail)
' "$work/appcast.xml"

# The server: writes its port, then "served" each time it has sent the whole feed.
python3 -c '
import http.server, os, ssl, sys
port_file, served, feed, cert, key = sys.argv[1:]
body = open(feed, "rb").read()
class Feed(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        with open(served, "a") as f:
            f.write("served\n")
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Feed)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
' "$work/port" "$work/served" "$work/appcast.xml" "$tls/server.pem" "$tls/server.key" & pids="$pids $!"
has_port() { [ -s "$work/port" ]; }
wait_until has_port || { echo "FAILED: the feed server did not start"; exit 1; }

mkdir -p "$work/data/Quillbeam"
printf '{"settings.updateFeedUrl": "https://127.0.0.1:%s/appcast.xml"}\n' "$(cat "$work/port")" \
    >"$work/data/Quillbeam/preferences.json"

# The settings panel's tabs and the About tab's Check for Updates Now, as in the update check test.
general_tab="450 73"
about_tab="745 73"
check_now="629 462"
click() {
    click_at "$1"
    xdotool mousemove 0 0
}

xdotool mousemove 0 0
start_app "$panels" env LANGUAGE=en LANG=en_US.UTF-8 QB_TEST_TRUSTED_ROOTS="$tls/ca.pem" "$quillbeam"
"$tool" grab "$win" "$work/start.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
corner=$("$tool" grid "$work/start.png" '#fafafa~2') || { echo "FAILED: no canvas grid"; exit 1; }
xdotool mousemove --window "$win" $((${corner%,*} + 18)) "$footer_y" click 1
wait_tries 50 window_has_size "$win" 869x796 || { echo "FAILED: no settings panel"; exit 1; }
xdotool mousemove 0 0
"$tool" wait "$win" 808,760,1,1 '#d5d5da~6' 1 >/dev/null
click "$about_tab"

# The prober: the program's answers to the event barrier one after another, each one's time in
# milliseconds on a line of its own, until told to stop. A window held up by laying out the notes
# answers late.
probe() {
    while [ ! -e "$work/probe.stop" ]; do
        start=$(date +%s%N)
        "$QB_EVENT_BARRIER" "$win" >/dev/null 2>&1
        echo $((($(date +%s%N) - start) / 1000000)) >>"$work/probe.ms"
    done
}
: >"$work/probe.ms"
probe & prober=$!
pids="$pids $prober"
probes() { grep -c . "$work/probe.ms"; }
more_probes_than() { [ "$(probes)" -gt "$1" ]; }

click "$check_now"
served() { [ -s "$work/served" ]; }
wait_tries 300 served || { echo "FAILED: the feed was not fetched"; app_log; exit 1; }
# The item's panel (its light blue) once the section has drawn it; then three answers more.
"$tool" wait "$win" 425,100,424,690 '#e3f2fd' 100 >/dev/null
check "the section shows the newer version's panel" "$?" "0"
counted=$(probes)
wait_until more_probes_than $((counted + 2))
touch "$work/probe.stop"
wait "$prober" 2>/dev/null
longest=$(sort -n "$work/probe.ms" | tail -n 1)
echo "longest answer of $(probes): $longest ms"
# Far below the 20 s and more that laying out megabytes of notes took on the interface thread, above
# a loaded machine's answer: with every suite running at once at load 20 to 30 on 8 cores, an
# answer took up to 2.9 s while the program took 3.8 s to its first frame.
bound=$((5000 * time_scale))
check "the window answered within $bound ms throughout" "$([ "$longest" -lt "$bound" ] && echo yes)" "yes"

# Away to General and back to About, the notes laid out anew: each click is answered at once.
for tab in "$general_tab" "$about_tab"; do
    start=$(date +%s%N)
    click "$tab"
    took=$((($(date +%s%N) - start) / 1000000))
    check "a click on a tab is answered within $bound ms (took $took ms)" \
        "$([ "$took" -lt "$bound" ] && echo yes)" "yes"
done

# The page's scroll bar: its handle's share of the track is the share of the page on screen. The
# cut notes make a page of a few screens; the whole notes would make one of thousands, with the
# handle at its smallest. The handle is the longest run of its face's colour down the bar (the
# arrows' faces are short), the track the rest of the bar between them.
"$tool" grab "$win" "$work/notes.png" >/dev/null || { echo "FAILED: no screenshot"; exit 1; }
"$tool" print "$work/notes.png" 853,95,1,700 | awk '{ print $2 }' >"$work/bar.txt"
handle=$(awk '$1 == "fbfbff" { run++; if (run > longest) longest = run; next } { run = 0 }
    END { print longest + 0 }' "$work/bar.txt")
track=$((handle + $(grep -c ebecf3 "$work/bar.txt")))
echo "scroll bar: handle $handle of $track pixels"
check "the notes shown are cut: the page is at most five screens tall" \
    "$([ "$handle" -gt 0 ] && [ $((handle * 5)) -ge "$track" ] && echo yes)" "yes"
check "the feed was read once" "$(grep -c served "$work/served")" "1"
check "no check failed" "$(grep -c "Update check failed" "$work/app.log")" "0"
finish
