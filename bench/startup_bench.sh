#!/bin/bash
# Start-up benchmark: time to the first shown window and resident memory of Quillbeam against
# KeePassXC, another Qt desktop program from Debian, both on one private Xvfb with openbox.
set -u

usage() {
    cat <<'EOF'
Usage: startup_bench.sh [--runs N] [--watcher FIRST_WINDOW_WATCH] [--bare BARE_WINDOW]
                        [--bare-text] [--panels FILE] [--peer-panels FILE] [--settle]
                        [--no-keepassxc] QUILLBEAM [KEEPASSXC]

Starts QUILLBEAM and Debian's keepassxc (default: the one on PATH) N times each (default 5,
alternating, after one uncounted warm-up start each) on a private Xvfb display with openbox,
and measures for every start:
  - the time from process start to its first viewable window, as the X server reports the map
    to FIRST_WINDOW_WATCH (bench/first_window_watch.cpp; default: the one beside BARE_WINDOW or
    on PATH), which waits on the server's events instead of polling;
  - the CPU time of all its threads at that moment (/proc/PID/task/*/schedstat);
  - VmRSS from /proc/PID/status two seconds after that window appeared;
  - for Quillbeam also the time to its first frame with the panels drawn, from the time of day
    its start-up trace logs (quillbeam.app.startup).
Every start gets fresh, empty HOME, XDG data, config, cache and runtime folders, so Quillbeam
begins with no data and KeePassXC shows its welcome window.

With --bare, BARE_WINDOW (bench/bare_window.cpp: an empty Qt Widgets window of Quillbeam's
size) is started in the same rounds, as the floor: Quillbeam's first window is expected within
1.25 times its time. --bare-text gives the bare window the texts of Quillbeam's default first
screen (the default panels' titles and the first panel's button labels), drawn as plain labels.
With --panels, each Quillbeam start finds FILE as its panel file. --peer-panels FILE starts
Quillbeam once more in each round with FILE as its panel file, as the peer of the first: the
frame with the panels drawn is expected within 1.3 times the peer's. --settle also times, for
every program, the last change of its window's pixels (quiet for 1.5 s after it), and expects
Quillbeam's within 1.3 times the bare window's. --no-keepassxc leaves KeePassXC out.

Prints the medians and whether Quillbeam starts in at most half of KeePassXC's time and uses at
most 60 % of its memory. Exit status 0 when both hold, 1 when one fails, 2 on errors.

When keepassxc is missing it is installed with apt-get (Debian package "keepassxc"); that needs
root. Also needs Xvfb, openbox and xprop (x11-utils).
EOF
}

runs=5
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    --runs)
        [ $# -ge 2 ] || set -- "$1" ""
        runs=$2
        shift 2
        ;;
    --watcher)
        [ $# -ge 2 ] || set -- "$1" ""
        watcher=$2
        shift 2
        ;;
    --bare)
        [ $# -ge 2 ] || set -- "$1" ""
        bare=$2
        shift 2
        ;;
    --panels)
        [ $# -ge 2 ] || set -- "$1" ""
        panels_file=$2
        shift 2
        ;;
    --peer-panels)
        [ $# -ge 2 ] || set -- "$1" ""
        peer_panels_file=$2
        shift 2
        ;;
    --settle)
        settle=1
        shift
        ;;
    --bare-text)
        bare_text=1
        shift
        ;;
    --no-keepassxc)
        no_keepassxc=1
        shift
        ;;
    --inside) # Internal: already running on the private display.
        inside=1
        shift
        ;;
    -*)
        usage >&2
        exit 2
        ;;
    *) break ;;
    esac
done
case $runs in '' | *[!0-9]* | 0) fail_usage=1 ;; esac
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -n "${fail_usage:-}" ]; then
    usage >&2
    exit 2
fi
quillbeam=$1
keepassxc=${2:-}

fail() {
    echo "startup_bench: $*" >&2
    exit 2
}
if [ -z "${inside:-}" ]; then
    [ -x "$quillbeam" ] || fail "not an executable: $quillbeam"
    if [ -z "${watcher:-}" ]; then
        if [ -n "${bare:-}" ] && [ -x "$(dirname "$bare")/first_window_watch" ]; then
            watcher=$(dirname "$bare")/first_window_watch
        else
            watcher=$(command -v first_window_watch) ||
                fail "no first_window_watch: build its target or give --watcher"
        fi
    fi
    [ -x "$watcher" ] || fail "not an executable: $watcher"
    for tool in Xvfb openbox xprop; do
        command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/install-deps.sh)"
    done
    [ -z "${bare:-}" ] || [ -x "$bare" ] || fail "not an executable: $bare"
    [ -z "${panels_file:-}" ] || [ -f "$panels_file" ] || fail "no such panel file: $panels_file"
    [ -z "${peer_panels_file:-}" ] || [ -f "$peer_panels_file" ] || fail "no such panel file: $peer_panels_file"
    if [ -n "${no_keepassxc:-}" ]; then
        keepassxc=none
    elif [ -z "$keepassxc" ]; then
        if ! command -v keepassxc >/dev/null; then
            [ "$(id -u)" = 0 ] || fail "keepassxc is missing; run as root to install it with apt-get"
            echo "Installing keepassxc with apt-get..."
            export DEBIAN_FRONTEND=noninteractive
            if ! { apt-get update -q >/dev/null &&
                apt-get install -y -q --no-install-recommends keepassxc >/dev/null; }; then
                fail "apt-get could not install keepassxc"
            fi
        fi
        keepassxc=$(command -v keepassxc)
    fi
    [ "$keepassxc" = none ] || [ -x "$keepassxc" ] || fail "not an executable: $keepassxc"
    here=$(cd "$(dirname "$0")" && pwd)
    extra=()
    [ -n "${bare:-}" ] && extra+=(--bare "$(realpath "$bare")")
    [ -n "${panels_file:-}" ] && extra+=(--panels "$(realpath "$panels_file")")
    [ -n "${peer_panels_file:-}" ] && extra+=(--peer-panels "$(realpath "$peer_panels_file")")
    [ -n "${settle:-}" ] && extra+=(--settle)
    [ -n "${bare_text:-}" ] && extra+=(--bare-text)
    exec sh "$here/../tests/e2e/window/run_under_xvfb.sh" "$(command -v Xvfb)" "$(command -v openbox)" \
        bash "$here/startup_bench.sh" --inside --runs "$runs" --watcher "$(realpath "$watcher")" "${extra[@]}" \
        "$quillbeam" "$keepassxc"
fi

# --- On the private display from here on. ---

work=$(mktemp -d)
child=
cleanup() {
    [ -n "$child" ] && kill -KILL "$child" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER
# CPU time of all threads of PID so far, in microseconds (the scheduler's nanosecond account,
# less sensitive to a busy machine than the wall time).
cpu_us() {
    local file total=0 ns rest
    for file in /proc/"$1"/task/*/schedstat; do
        read -r ns rest <"$file" 2>/dev/null || continue
        total=$((total + ns))
    done
    echo $((total / 1000))
}

rss_kib() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null
}

stop_child() {
    kill -TERM "$child" 2>/dev/null
    local tries=0
    while kill -0 "$child" 2>/dev/null && [ $tries -lt 100 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    kill -KILL "$child" 2>/dev/null
    wait "$child" 2>/dev/null
    child=
}

# The texts of the default first screen, for the bare window: the titles of the default panels and
# the labels of the first panel's buttons.
default_texts() {
    python3 - "$(dirname "$0")/../assets/default_panels" "$1" <<'PY'
import glob, json, os, sys
folder, out = sys.argv[1], sys.argv[2]
panels = [json.load(open(f)) for f in sorted(glob.glob(os.path.join(folder, "*.pnx")))]
lines = [p.get("title", "") for p in panels]
if panels:
    lines += [b.get("label", "") for b in panels[0].get("buttons", [])]
open(out, "w").write("\n".join(lines) + "\n")
PY
}

# One start of program index P: sets m_ms, m_cpu_ms, m_rss (KiB), m_frame_ms, m_settled_ms and
# m_title or fails.
measure() {
    local p=$1 program=${programs[$1]} file=${files[$1]:-} run_dir start seen rss window cpu
    local -a program_args=()
    [ -n "${argsv[$p]:-}" ] && read -r -a program_args <<<"${argsv[$p]}"
    run_dir=$(mktemp -d "$work/run.XXXXXX")
    mkdir -p "$run_dir/home" "$run_dir/data" "$run_dir/config" "$run_dir/cache" "$run_dir/runtime"
    chmod 700 "$run_dir/runtime"
    if [ -n "$file" ]; then
        mkdir -p "$run_dir/data/Quillbeam"
        cp "$file" "$run_dir/data/Quillbeam/panels.json"
        echo complete >"$run_dir/data/Quillbeam/.migration_v1_complete"
    fi

    # Quillbeam logs its start-up steps with the time of day: the frame with its panels comes
    # after the first window.
    local rules=
    [ "$program" = "$quillbeam" ] && rules=quillbeam.app.startup.info=true
    local watch_in watch_out watch_pid reply=
    local -a watch_args=()
    [ -n "${settle:-}" ] && watch_args=(--settle 1500)
    coproc WATCH { exec "$watcher" "${watch_args[@]}"; }
    watch_out=${WATCH[0]} watch_in=${WATCH[1]} watch_pid=$WATCH_PID
    read -r -t 10 reply <&"$watch_out"
    [ "$reply" = ready ] || {
        echo "first_window_watch did not start" >&2
        return 1
    }
    start=${EPOCHREALTIME/[.,]/}
    env HOME="$run_dir/home" XDG_DATA_HOME="$run_dir/data" XDG_CONFIG_HOME="$run_dir/config" \
        XDG_CACHE_HOME="$run_dir/cache" XDG_RUNTIME_DIR="$run_dir/runtime" TMPDIR="$run_dir" \
        ${rules:+QT_LOGGING_RULES=$rules} "$program" "${program_args[@]}" >"$run_dir/output.log" 2>&1 &
    child=$!
    echo "$child" >&"$watch_in"
    # The watcher answers with the time of the map and the window; waiting in short steps notices a
    # program that ended first.
    local deadline=$((start + 30000000)) line= part
    # A read cut short by its timeout keeps what it had read: the line goes on in the next one.
    while ! IFS= read -r -t 0.2 part <&"$watch_out"; do
        line+=$part
        if ! kill -0 "$watch_pid" 2>/dev/null; then
            echo "first_window_watch ended without an answer" >&2
            stop_child
            return 1
        fi
        if ! kill -0 "$child" 2>/dev/null; then
            echo "$(basename "$program") exited before showing a window:" >&2
            cat "$run_dir/output.log" >&2
            child=
            kill "$watch_pid" 2>/dev/null
            return 1
        fi
        if [ "${EPOCHREALTIME/[.,]/}" -gt "$deadline" ]; then
            echo "$(basename "$program") showed no window within 30 s" >&2
            stop_child
            kill "$watch_pid" 2>/dev/null
            return 1
        fi
    done
    line+=$part
    read -r seen window <<<"$line"
    cpu=$(cpu_us "$child")
    m_settled_ms=
    if [ -n "${settle:-}" ]; then
        local word settled_at=
        IFS=' ' read -r -t 30 word settled_at <&"$watch_out" || true
        [ "$word" = settled ] && [ -n "$settled_at" ] && m_settled_ms=$(((settled_at - start + 500) / 1000))
    fi
    wait "$watch_pid" 2>/dev/null
    sleep 2
    rss=$(rss_kib "$child")
    m_title=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= //p')
    stop_child
    [ -n "$rss" ] || {
        echo "$(basename "$program") exited within two seconds of showing its window" >&2
        return 1
    }
    m_ms=$(((seen - start + 500) / 1000))
    m_cpu_ms=$(((cpu + 500) / 1000))
    m_rss=$rss
    m_frame_ms=
    if [ "$program" = "$quillbeam" ]; then
        local at
        at=$(sed -n 's/.* first frame: .*, at \([0-9]*\)\.\([0-9]\{6\}\)$/\1\2/p' "$run_dir/output.log")
        [ -n "$at" ] && m_frame_ms=$(((at - start + 500) / 1000))
    fi
}

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

[ "$keepassxc" = none ] && keepassxc=
programs=("$quillbeam")
names=(quillbeam)
declare -a files=("${panels_file:-}") argsv=("")
if [ -n "${peer_panels_file:-}" ]; then
    programs+=("$quillbeam") names+=(qb-peer) files+=("$peer_panels_file") argsv+=("")
fi
if [ -n "${bare:-}" ]; then
    bare_args=
    if [ -n "${bare_text:-}" ]; then
        default_texts "$work/default_texts.txt"
        bare_args="--text $work/default_texts.txt"
    fi
    programs+=("$bare") names+=(bare-qt) files+=("") argsv+=("$bare_args")
fi
[ -n "$keepassxc" ] && programs+=("$keepassxc") names+=(keepassxc) files+=("") argsv+=("")

echo "Warm-up start of each program (not counted)..."
for p in "${!programs[@]}"; do
    measure "$p" || exit 2
done

declare -A all_ms all_cpu all_rss titles all_frames all_settled
for ((i = 1; i <= runs; i++)); do
    echo "Start $i of $runs..."
    # In turn within each round, so that the machine's load falls on all alike.
    for p in "${!programs[@]}"; do
        measure "$p" || exit 2
        all_ms[$p]="${all_ms[$p]:-} $m_ms" all_rss[$p]="${all_rss[$p]:-} $m_rss" titles[$p]=$m_title
        all_cpu[$p]="${all_cpu[$p]:-} $m_cpu_ms"
        [ -n "$m_frame_ms" ] && all_frames[$p]="${all_frames[$p]:-} $m_frame_ms"
        [ -n "$m_settled_ms" ] && all_settled[$p]="${all_settled[$p]:-} $m_settled_ms"
    done
done
frames_ms=${all_frames[0]:-}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
verdict() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { exit !((a + 0) <= (b * f)) }'; }

echo
printf '%-10s | %14s | %-34s | %10s | %11s | %s\n' "program" "to window, ms" "each start, ms" "CPU, ms" "VmRSS, MiB" "time / quillbeam"
printf '%-10s-+-%14s-+-%-34s-+-%10s-+-%11s-+-%s\n' "----------" "--------------" "----------------------------------" "----------" "-----------" "----------------"
declare -A med_ms med_cpu med_rss
for p in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    med_ms[$p]=$(median ${all_ms[$p]})
    # shellcheck disable=SC2086
    med_cpu[$p]=$(median ${all_cpu[$p]})
    # shellcheck disable=SC2086
    med_rss[$p]=$(median ${all_rss[$p]})
done
for p in "${!programs[@]}"; do
    printf '%-10s | %14s | %-34s | %10s | %11s | %s\n' "${names[$p]}" "${med_ms[$p]}" "${all_ms[$p]# }" \
        "${med_cpu[$p]}" "$(mib "${med_rss[$p]}")" "$(ratio "${med_ms[$p]}" "${med_ms[0]}")"
done
panels_note=
[ -n "${panels_file:-}" ] && panels_note="; the panel file of Quillbeam: $panels_file"
echo "(medians of $runs starts; CPU: all threads' CPU time when the window was seen; VmRSS two seconds"
echo " after the window appeared$panels_note; load average $(cut -d' ' -f1-3 /proc/loadavg))"
for p in "${!programs[@]}"; do
    echo "First window of ${names[$p]}: ${titles[$p]:-?}"
done
if [ -n "$frames_ms" ]; then
    # shellcheck disable=SC2086
    frame_median=$(median $frames_ms)
    echo "Quillbeam's first frame with its panels drawn: $frame_median ms (each start:$frames_ms)"
fi
declare -A med_settled
for p in "${!programs[@]}"; do
    if [ -n "${all_settled[$p]:-}" ]; then
        # shellcheck disable=SC2086
        med_settled[$p]=$(median ${all_settled[$p]})
        echo "Last pixel change of ${names[$p]}: ${med_settled[$p]} ms (each start:${all_settled[$p]})"
    fi
done
echo

status=0
for p in "${!programs[@]}"; do
    case ${names[$p]} in
    qb-peer)
        if [ -n "${all_frames[$p]:-}" ] && [ -n "${frame_median:-}" ]; then
            # shellcheck disable=SC2086
            peer_frame=$(median ${all_frames[$p]})
            echo "The peer's panels drawn: $peer_frame ms (its panel file: $peer_panels_file)"
            if verdict "$frame_median" "$peer_frame" 1.3; then result=holds; else result=FAILS status=1; fi
            echo "Panels drawn within 1.3 x the peer's: $result ($(ratio "$frame_median" "$peer_frame") x)"
        fi
        ;;
    bare-qt)
        if [ -n "${bare_text:-}" ] && [ -n "${med_settled[$p]:-}" ] && [ -n "${med_settled[0]:-}" ]; then
            if verdict "${med_settled[0]}" "${med_settled[$p]}" 1.3; then result=holds; else result=FAILS status=1; fi
            echo "At rest within 1.3 x the bare window's last pixel change: $result ($(ratio "${med_settled[0]}" "${med_settled[$p]}") x)"
        fi
        if verdict "${med_ms[0]}" "${med_ms[$p]}" 1.25; then result=holds; else result=FAILS status=1; fi
        echo "Start-up within 1.25 x a bare Qt window's: $result ($(ratio "${med_ms[0]}" "${med_ms[$p]}") x)"
        [ -n "${frame_median:-}" ] &&
            echo "Panels drawn over the bare window's first window: $(ratio "$frame_median" "${med_ms[$p]}") x"
        echo "CPU time to the window over the bare window's: $(ratio "${med_cpu[0]}" "${med_cpu[$p]}") x"
        ;;
    keepassxc)
        if verdict "${med_ms[0]}" "${med_ms[$p]}" 0.5; then result=holds; else result=FAILS status=1; fi
        echo "Start-up at most 50 % of KeePassXC's:       $result ($(ratio "${med_ms[0]}" "${med_ms[$p]}") x)"
        if verdict "${med_rss[0]}" "${med_rss[$p]}" 0.6; then result=holds; else result=FAILS status=1; fi
        echo "Memory at most 60 % of KeePassXC's:         $result ($(ratio "${med_rss[0]}" "${med_rss[$p]}") x)"
        ;;
    esac
done
exit $status
