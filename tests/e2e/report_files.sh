#!/usr/bin/env bash
# The JSON and CSV reports of 'h33host convert --report' against the
# programs themselves (h33reportcheck: the feed of every line against the
# output's F words, the source line of every block, the error count and
# the lines each error quotes), on every fixture and on generated
# programs of varied settings; a report never changes the conversion.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/report_check.bash"
enter_work

# A source line of more than 99 characters, read in two pieces with a
# braking block between them (with five-digit numbers the first piece
# cannot take its new number: an error quoting that piece).
{
    printf '%%\nN001G01X100F500\nN002X100Y20M08'
    printf '%83s' ''
    printf 'X10 Y10 F800\nN003X100\nN004M05\n'
} >long_line.ptp
for source in "$H33_DATA"/*.ptp "$H33_DATA"/*.src "$H33_DATA"/robustness/*.ptp long_line.ptp; do
    [ -f "$source" ] || continue
    name=$(basename "$source"); name=${name%.*}
    case_name=$name
    check_reports "$name" "$source"
    check_reports "$name.plain" "$source" --feed-code OFF --seqno 1
done
# The braking fixture at 1 mm/s^2: two errors in one place, a window too short.
case_name=brake_errors
check_reports brake_errors "$H33_DATA/entry_brake_errors.ptp" --acc 1
grep -q '"needs":{"kind":"window_braking","target_feed_mm_min":0,"start_feed_mm_min":200,"window_mm":0.190,"needed_mm":5.556,"enough_acceleration_mm_s2":31.170}' \
    brake_errors.json || fail "the window error's needs"
# The acceleration the report names is the lowest that does: at it the
# program converts without an error, 0.01 mm/s^2 below it the error stays.
enough=$(grep -o '"enough_acceleration_mm_s2":[0-9.]*' brake_errors.json | head -n 1 | cut -d: -f2)
below=$(awk -v a="$enough" 'BEGIN { printf "%.2f", a - 0.01 }')
"$H33HOST" convert "$H33_DATA/entry_brake_errors.ptp" enough.up --acc "$enough" --temp-dir . >/dev/null 2>&1 \
    || fail "--acc $enough, the acceleration the report names, still counts errors"
status=0
"$H33HOST" convert "$H33_DATA/entry_brake_errors.ptp" below.up --acc "$below" --temp-dir . >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "--acc $below, below the acceleration the report names, gave status $status, not 1"

for k in $(seq 0 29); do
    name=$(printf 'case%03d' "$k")
    case_name=$name
    # The case's settings go in as a post sets them: some lie outside the
    # ranges that convert's own options accept.
    read -r _ reverse _ max_feed _ acc _ centripetal _ arc_dist _ feed_code _ seqno \
        < <("$H33_BIN/h33gen" --case "$k" --out "$name.src")
    check_reports "$name" "$name.src" --feed-code "$feed_code" --seqno "$seqno" \
        --set-array "valtor_param=$reverse,$max_feed,$acc,$centripetal,$arc_dist"
done
echo "ok"
