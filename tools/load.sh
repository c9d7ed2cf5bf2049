#!/usr/bin/env bash
# Runs the whole test suite on a loaded machine, to find the tests that pass only on a quiet one (a test
# that waits a fixed time for an event, a product that loses an event when two arrive in one pass).
# Everything runs on a few pinned cores: busy loops (twice as many as the cores, by default) and the
# suites of the given build folders side by side, each with CTest's -j set to the number of cores, for
# a number of rounds. Prints each suite's result and time, its longest test case (what the tests'
# limits are chosen from), how busy the pinned cores were, and the machine's load average; the logs
# and GoogleTest's reports stay in the folder it names. Run it before landing:
#   tools/load.sh [--cpus 6,7] [--rounds 3] [--busy N] build build-asan
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=6,7
rounds=3
busy=""
while [ $# -gt 0 ]; do
    case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--cpus LIST] [--rounds N] [--busy N] BUILD_DIR..." >&2; exit 2; }
builds=("$@")
# The cores of the list (taskset's syntax: 6,7 or 4-7).
cores=()
IFS=, read -ra parts <<<"$cpus"
for p in "${parts[@]}"; do
    if [[ $p == *-* ]]; then
        for ((c = ${p%-*}; c <= ${p#*-}; c++)); do cores+=("$c"); done
    else
        cores+=("$p")
    fi
done
ncores=${#cores[@]}
busy=${busy:-$((2 * ncores))}

export KORVANE_LOOPBACK_ONLY=1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
logs=$(mktemp -d "${TMPDIR:-/tmp}/kv-load.XXXXXX")

loops=()
stop_loops() {
    for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_loops EXIT
for ((i = 0; i < busy; i++)); do
    taskset -c "$cpus" bash -c 'while :; do :; done' &
    loops+=($!)
done

# Busy and total jiffies of the pinned cores, from /proc/stat.
core_ticks() {
    awk -v list=" ${cores[*]} " '
        $1 ~ /^cpu[0-9]+$/ && index(list, " " substr($1, 4) " ") {
            for (i = 2; i <= NF; i++) total += $i
            busy += $2 + $3 + $4 + $7 + $8
        }
        END { print busy, total }' /proc/stat
}
load1() { cut -d' ' -f1 /proc/loadavg; }

echo "== $rounds rounds of: ${builds[*]} side by side, with $busy busy loops, all on cores $cpus; logs in $logs"
failed=0
for ((r = 1; r <= rounds; r++)); do
    read -r busy0 total0 < <(core_ticks)
    started=$SECONDS
    peak=$(load1)
    pids=()
    for b in "${builds[@]}"; do
        log=$logs/round$r-$(basename "$b").log
        (
            t=$SECONDS
            rc=0
            GTEST_OUTPUT=xml:$log.xml/ taskset -c "$cpus" ctest --test-dir "$b" -j "$ncores" --output-on-failure --no-label-summary \
                >"$log" 2>&1 || rc=$?
            echo "$rc $((SECONDS - t))" >"$log.rc"
        ) &
        pids+=($!)
    done
    # The load average, sampled while the suites run (each writes its .rc file when done).
    for b in "${builds[@]}"; do
        while [ ! -e "$logs/round$r-$(basename "$b").log.rc" ]; do
            l=$(load1)
            awk -v a="$l" -v b="$peak" 'BEGIN { exit !(a > b) }' && peak=$l
            sleep 5
        done
    done
    wait "${pids[@]}" || true
    read -r busy1 total1 < <(core_ticks)
    echo "-- round $r: $((SECONDS - started)) s; cores $cpus busy $(((busy1 - busy0) * 100 / (total1 - total0)))%;" \
        "load average (1 min, whole machine) at the end $(load1), peak $peak"
    for b in "${builds[@]}"; do
        log=$logs/round$r-$(basename "$b").log
        read -r rc took <"$log.rc"
        summary=$(grep -E 'tests passed|No tests were found' "$log" | tail -1)
        echo "   $b: ${summary:-no summary} ($took s)"
        longest=$(cat "$log".xml/*.xml 2>/dev/null | grep -o '<testcase name="[^"]*"[^>]*time="[0-9.]*"[^>]*classname="[^"]*"' |
            sed -E 's/.*name="([^"]*)".*time="([0-9.]*)".*classname="([^"]*)".*/\2 \3.\1/' |
            awk '$1 + 0 > best + 0 { best = $1; line = $0 } END { print line }')
        [ -z "$longest" ] || echo "      longest test case: ${longest#* } (${longest%% *} s)"
        if [ "$rc" != 0 ]; then
            failed=1
            grep -E '^\s*[0-9]+ - .*\((Failed|Timeout|Subprocess|SEGFAULT|Exception)' "$log" | sed 's/^/      /' || true
            grep -hE '^\[  FAILED  \]|\[ WATCHDOG \]' "$log" | sort -u | sed 's/^/      /' || true
        fi
    done
done
exit "$failed"
