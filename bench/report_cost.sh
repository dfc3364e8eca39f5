#!/usr/bin/env bash
# What a report costs: 'h33host convert' of PROGRAM without a report, with
# a JSON, a CSV and an HTML report each, and with all three at once, RUNS
# rounds interleaved.  Each output is removed before its run, so no run
# pays for truncating an old file, and again once it is measured, so that
# no run shares the machine with the system writing back the gigabytes an
# earlier run wrote (what was written before the script is written back
# before the first round).  Prints the fastest and the median wall time of
# each with their ratios to the plain run's (on a busy machine the fastest
# round is the one least disturbed by the others), the median CPU time,
# the median peak resident set (GNU time's maximum RSS) and what it adds
# to the plain run's, and the report's size.
#   report_cost.sh H33HOST PROGRAM WORK_DIR [RUNS]
set -euo pipefail
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
h33host=$(absolute "$1") program=$(absolute "$2") work=$3 runs=${4:-5}
[ -x /usr/bin/time ] || { echo "report_cost.sh: GNU time (/usr/bin/time) is needed" >&2; exit 2; }
mkdir -p "$work/report_cost"
cd "$work/report_cost"
: >times.txt
modes="plain json csv html all"
sync
for ((k = 0; k < runs; k++)); do
    for mode in $modes; do
        rm -f out.up report.json report.csv report.html
        case $mode in
        plain) reports=() ;;
        all) reports=(--report report.json --report report.csv --report report.html) ;;
        *) reports=(--report "report.$mode") ;;
        esac
        # wall s, user s, system s, peak RSS KiB
        /usr/bin/time -o run.time -f '%e %U %S %M' "$h33host" convert "$program" out.up --temp-dir . \
            --messages OFF ${reports[@]+"${reports[@]}"} >/dev/null 2>&1 || true
        size=0
        case $mode in
        plain) ;;
        all) size=$(cat report.json report.csv report.html | wc -c) ;;
        *) size=$(stat -c %s "report.$mode") ;;
        esac
        echo "$mode $(tail -n 1 run.time) $size" >>times.txt
        rm -f out.up report.json report.csv report.html
    done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fastest() { sort -n | head -1; }
column() { awk -v m="$1" -v c="$2" '$1 == m { print $c }' times.txt; }
plain_min=$(column plain 2 | fastest)
plain_median=$(column plain 2 | median)
plain_rss=$(column plain 5 | median)
printf 'report cost on %s, %s lines (%d rounds; wall times; CPU is user + system)\n' \
    "$(basename "$program")" "$(wc -l <"$program")" "$runs"
printf '  %-6s %9s %6s %9s %6s %9s %8s %8s %10s\n' run fastest_s ratio median_s ratio cpu_s RSS_MB +MB \
    report_MB
for mode in $modes; do
    min=$(column $mode 2 | fastest)
    med=$(column $mode 2 | median)
    cpu=$(awk -v m=$mode '$1 == m { print $3 + $4 }' times.txt | median)
    rss=$(column $mode 5 | median)
    size=$(column $mode 6 | median)
    printf '  %-6s %9.3f %6.2f %9.3f %6.2f %9.3f %8.1f %8.1f %10.1f\n' "$mode" "$min" \
        "$(echo "$min / $plain_min" | bc -l)" "$med" "$(echo "$med / $plain_median" | bc -l)" "$cpu" \
        "$(echo "$rss / 1024" | bc -l)" "$(echo "($rss - $plain_rss) / 1024" | bc -l)" \
        "$(echo "$size / 1000000" | bc -l)"
done
