#!/usr/bin/env bash
# What a report costs: 'h33host convert' of PROGRAM without a report, with
# a JSON and with a CSV report, RUNS rounds interleaved (each output
# removed before its run, so no run pays for truncating an old file), and
# the fastest and the median wall time of each with their ratios to the
# plain run's (on a busy machine the fastest round is the one least
# disturbed by the others).
#   report_cost.sh H33HOST PROGRAM WORK_DIR [RUNS]
set -euo pipefail
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
h33host=$(absolute "$1") program=$(absolute "$2") work=$3 runs=${4:-5}
mkdir -p "$work/report_cost"
cd "$work/report_cost"
: >times.txt
for ((k = 0; k < runs; k++)); do
    for mode in plain json csv; do
        rm -f out.up report.json report.csv
        reports=()
        [ "$mode" = plain ] || reports=(--report "report.$mode")
        start=$(date +%s.%N)
        TIMEFORMAT='%U %S'
        cpu=$( { time "$h33host" convert "$program" out.up --temp-dir . --messages OFF "${reports[@]}" \
            >/dev/null 2>&1; } 2>&1 )
        end=$(date +%s.%N)
        size=0
        [ "$mode" = plain ] || size=$(stat -c %s "report.$mode")
        echo "$mode $(echo "$end - $start" | bc) $cpu $size" >>times.txt
    done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fastest() { sort -n | head -1; }
column() { awk -v m="$1" -v c="$2" '$1 == m { print $c }' times.txt; }
plain_min=$(column plain 2 | fastest)
plain_median=$(column plain 2 | median)
printf 'report cost on %s (%d rounds; wall times; CPU is user + system)\n' "$(basename "$program")" "$runs"
printf '  %-6s %9s %6s %9s %6s %9s %10s\n' run fastest_s ratio median_s ratio cpu_s MB
for mode in plain json csv; do
    min=$(column $mode 2 | fastest)
    med=$(column $mode 2 | median)
    cpu=$(awk -v m=$mode '$1 == m { print $3 + $4 }' times.txt | median)
    size=$(column $mode 5 | median)
    printf '  %-6s %9.3f %6.2f %9.3f %6.2f %9.3f %10.1f\n' "$mode" "$min" \
        "$(echo "$min / $plain_min" | bc -l)" "$med" "$(echo "$med / $plain_median" | bc -l)" "$cpu" \
        "$(echo "$size / 1000000" | bc -l)"
done
