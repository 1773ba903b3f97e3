#!/bin/bash
# Runs every fuzz target of an existing libFuzzer build at once for SECONDS each, from the seed
# corpus in fuzz/corpus; new inputs go to BUILD/corpus/<target>, findings and logs to
# BUILD/fuzz-logs. Prints executions and findings per target; exits 1 on any finding.
# Usage: fuzz/run-all.sh BUILD SECONDS [CPU-LIST]   (CPU-LIST for taskset, e.g. 2-7)
set -u
build=$(realpath "$1")
seconds=$2
cpus=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
logs=$build/fuzz-logs
mkdir -p "$logs"
declare -A corpus=(
    [fuzz_xml_reader]=xml [fuzz_xml_tree]=xml [fuzz_datetime_text]=datetime
    [fuzz_settings]=settings [fuzz_history]=history [fuzz_page_file]=pages
    [fuzz_report_template]=template [fuzz_sql_cond]=sqlcond)
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
for t in "${!corpus[@]}"; do
    mkdir -p "$build/corpus/$t" "$logs/$t"
    "${pin[@]}" "$build/bin/$t" -max_total_time="$seconds" -max_len=131072 -rss_limit_mb=4096 \
        -timeout=20 -print_final_stats=1 -artifact_prefix="$logs/$t/" \
        "$build/corpus/$t" "$root/fuzz/corpus/${corpus[$t]}" >"$logs/$t.log" 2>&1 &
done
wait
status=0
printf '%-22s %14s %8s\n' target executions findings
for t in $(printf '%s\n' "${!corpus[@]}" | sort); do
    execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$t.log" | awk '{print $2}')
    found=$(find "$logs/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) | wc -l)
    printf '%-22s %14s %8s\n' "$t" "${execs:-?}" "$found"
    [ "$found" -eq 0 ] && [ -n "$execs" ] || status=1
done
exit $status
