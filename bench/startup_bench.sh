#!/bin/bash
# Start-up benchmark: time to the first shown window and resident memory of Quillbeam against
# KeePassXC, another Qt desktop program from Debian, both on one private Xvfb with openbox.
set -u

usage() {
    cat <<'EOF'
Usage: startup_bench.sh [--runs N] [--watcher FIRST_WINDOW_WATCH] [--bare BARE_WINDOW]
                        [--panels FILE] [--no-keepassxc] QUILLBEAM [KEEPASSXC]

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
1.25 times its time. With --panels, each Quillbeam start finds FILE as its panel file.
--no-keepassxc leaves KeePassXC out.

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

# One start: sets m_ms, m_cpu_ms, m_rss (KiB) and m_title or fails.
measure() {
    local program=$1 run_dir start seen rss window cpu
    run_dir=$(mktemp -d "$work/run.XXXXXX")
    mkdir -p "$run_dir/home" "$run_dir/data" "$run_dir/config" "$run_dir/cache" "$run_dir/runtime"
    chmod 700 "$run_dir/runtime"
    if [ "$program" = "$quillbeam" ] && [ -n "${panels_file:-}" ]; then
        mkdir -p "$run_dir/data/Quillbeam"
        cp "$panels_file" "$run_dir/data/Quillbeam/panels.json"
        echo complete >"$run_dir/data/Quillbeam/.migration_v1_complete"
    fi

    # Quillbeam logs its start-up steps with the time of day: the frame with its panels comes
    # after the first window.
    local rules=
    [ "$program" = "$quillbeam" ] && rules=quillbeam.app.startup.info=true
    local watch_in watch_out watch_pid reply=
    coproc WATCH { exec "$watcher"; }
    watch_out=${WATCH[0]} watch_in=${WATCH[1]} watch_pid=$WATCH_PID
    read -r -t 10 reply <&"$watch_out"
    [ "$reply" = ready ] || {
        echo "first_window_watch did not start" >&2
        return 1
    }
    start=${EPOCHREALTIME/[.,]/}
    env HOME="$run_dir/home" XDG_DATA_HOME="$run_dir/data" XDG_CONFIG_HOME="$run_dir/config" \
        XDG_CACHE_HOME="$run_dir/cache" XDG_RUNTIME_DIR="$run_dir/runtime" TMPDIR="$run_dir" \
        ${rules:+QT_LOGGING_RULES=$rules} "$program" >"$run_dir/output.log" 2>&1 &
    child=$!
    echo "$child" >&"$watch_in"
    # The watcher answers with the time of the map and the window; waiting in short steps notices a
    # program that ended first.
    local deadline=$((start + 30000000))
    while ! read -r -t 0.2 seen window <&"$watch_out"; do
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
    cpu=$(cpu_us "$child")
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
[ -n "${bare:-}" ] && programs+=("$bare") names+=(bare-qt)
[ -n "$keepassxc" ] && programs+=("$keepassxc") names+=(keepassxc)

echo "Warm-up start of each program (not counted)..."
for program in "${programs[@]}"; do
    measure "$program" || exit 2
done

declare -A all_ms all_cpu all_rss titles
frames_ms=
for ((i = 1; i <= runs; i++)); do
    echo "Start $i of $runs..."
    # In turn within each round, so that the machine's load falls on all alike.
    for p in "${!programs[@]}"; do
        measure "${programs[$p]}" || exit 2
        all_ms[$p]="${all_ms[$p]:-} $m_ms" all_rss[$p]="${all_rss[$p]:-} $m_rss" titles[$p]=$m_title
        all_cpu[$p]="${all_cpu[$p]:-} $m_cpu_ms"
        [ "$p" = 0 ] && [ -n "$m_frame_ms" ] && frames_ms="$frames_ms $m_frame_ms"
    done
done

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
echo

status=0
for p in "${!programs[@]}"; do
    case ${names[$p]} in
    bare-qt)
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
