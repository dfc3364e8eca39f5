#!/usr/bin/env bash
# h33reportcheck's bound on the lines' times against the result's time
# (docs/report.md, "Time"): the estimate sums in single precision, so the
# two may differ by the lines' count times half a unit in the last place
# of the total, half a unit of the lines' sixth decimal each and half of
# the result's third; a result just inside passes, just outside fails.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/report_check.bash"
enter_work
rm -rf -- * 2>/dev/null || true
fail_show=(check.txt)
source_file="$H33_DATA/entry_basic.ptp"
"$H33HOST" --listing basic.lst convert "$source_file" basic.up --temp-dir . --report basic.json \
    >/dev/null 2>&1 || fail "the conversion"
# The 11 lines' times add up to 2.965389 s; the result says 2.965.
grep -qF '"time_s":2.965,"time2_s"' basic.json || fail "the fixture's result time is no longer 2.965"
[ "$(grep -oE '"time_s":[0-9]+\.[0-9]{6}' basic.json | awk -F: '{ s += $2 } END { printf "%.6f", s }')" = 2.965389 ] ||
    fail "the fixture's line times no longer add up to 2.965389"
# total | the line time 1.055556 replaced by | want
# Bound at 2.965: 11 * (2^(1-24) + 0.5e-6) + 0.5e-3 = 0.000506 s.
# Bound at 10001.9 (one line 10000 s): 11 * (2^(13-24) + 0.5e-6) + 0.5e-3 = 0.005877 s.
while IFS='|' read -r total line want; do
    case_name="$total"
    sed "s/\"time_s\":2.965,\"time2_s\"/\"time_s\":$total,\"time2_s\"/; s/\"time_s\":1.055556/\"time_s\":$line/" \
        basic.json >case.json
    set +e
    "$H33_BIN/h33reportcheck" "$source_file" basic.up basic.lst case.json >check.txt 2>&1
    status=$?
    set -e
    [ "$status" = "$want" ] || fail "status $status, want $want"
    [ "$want" = 0 ] || grep -q "the lines' times add up to" check.txt || fail "another fault"
done <<'TABLE'
2.965|1.055556|0
2.9658|1.055556|0
2.9648|1.055556|1
2.9660|1.055556|1
10001.904|10000.000000|0
10001.915|10000.000000|0
10001.903|10000.000000|1
10001.916|10000.000000|1
TABLE
echo ok
