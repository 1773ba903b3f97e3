#!/usr/bin/env bash
# make bench: builds nothing itself; runs the goal benchmarks from a release build, times the
# awk and grep references on the very same files in the same run, and prints the table
# (bench/table.py). Big files go to $BENCH_DATA (default build-release/bench-data), never to
# the repository. BENCH_ALL=1 also runs the other benchmark programs.
set -euo pipefail
BIN=${1:-build-release/bin}
DATA=${BENCH_DATA:-build-release/bench-data}
mkdir -p "$DATA"
DATA=$(cd "$DATA" && pwd)
export BENCH_DATA=$DATA BENCH_PAGEFILE=$DATA/report.fpg TZ=UTC
OUT=$DATA/results
rm -rf "$OUT"
mkdir -p "$OUT"

"$BIN/make_bench_data" "$DATA" > /dev/null
goal_benches="bench_history bench_report bench_pagefile bench_outputs bench_itemview"
for name in $goal_benches; do
    [ -x "$BIN/$name" ] || continue
    echo "== $name"
    # A program that fails leaves its rows out of the table; the others still count.
    "$BIN/$name" --benchmark_out="$OUT/$name.json" --benchmark_out_format=json ||
        echo "!! $name failed (exit $?)"
done
if [ "${BENCH_ALL:-0}" = 1 ]; then
    for b in "$BIN"/bench_*; do
        case " $goal_benches " in *" $(basename "$b") "*) continue ;; esac
        echo "== $b"
        "$b" || echo "!! $b failed (exit $?)"
    done
fi
python3 "$(dirname "$0")/table.py" "$DATA" "$OUT"
