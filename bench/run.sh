#!/usr/bin/env bash
# make bench: builds nothing itself; runs the goal benchmarks from a release build, times the
# awk and grep references on the very same files in the same run, and prints the table
# (bench/table.py). Everything runs twice: on all cores and pinned to two (taskset -c 0,1),
# the table's two columns. Big files go to $BENCH_DATA (default build-release/bench-data),
# never to the repository. BENCH_ALL=1 also runs the other benchmark programs;
# BENCH_CORES="all" or "2" runs one column only.
set -euo pipefail
BIN=${1:-build-release/bin}
BIN=$(cd "$BIN" && pwd)
DATA=${BENCH_DATA:-build-release/bench-data}
mkdir -p "$DATA"
DATA=$(cd "$DATA" && pwd)
export BENCH_DATA=$DATA BENCH_PAGEFILE=$DATA/report.fpg TZ=UTC
OUT=$DATA/results
rm -rf "$OUT"
mkdir -p "$OUT"

"$BIN/make_bench_data" "$DATA" > /dev/null
goal_benches="bench_history bench_report bench_pagefile bench_outputs bench_itemview"
for cores in ${BENCH_CORES:-all 2}; do
    pin=()
    [ "$cores" = 2 ] && pin=(taskset -c 0,1)
    mkdir -p "$OUT/$cores"
    for name in $goal_benches; do
        [ -x "$BIN/$name" ] || continue
        echo "== $name ($cores cores)"
        # A program that fails leaves its rows out of the table; the others still count.
        "${pin[@]}" "$BIN/$name" --benchmark_out="$OUT/$cores/$name.json" \
            --benchmark_out_format=json || echo "!! $name failed (exit $?)"
    done
done
if [ "${BENCH_ALL:-0}" = 1 ]; then
    for b in "$BIN"/bench_*; do
        case " $goal_benches " in *" $(basename "$b") "*) continue ;; esac
        echo "== $b"
        "$b" || echo "!! $b failed (exit $?)"
    done
fi
python3 "$(dirname "$0")/table.py" "$DATA" "$OUT" "$BIN"
