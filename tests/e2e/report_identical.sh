#!/usr/bin/env bash
# The JSON and CSV reports stay what they were when the report manifest was
# recorded (tests/data/golden/reports.sha256): for every fixture, every
# real program in five settings (when H33_REALDATA names them) and 200
# programs that h33gen regenerates from fixed seeds, the JSON report in
# canonical form (h33reportcanon: key order is free, every other byte
# counts), the CSV report byte for byte and the exit status.  After a
# deliberate change of what a report says, re-record the cases it explains
# with bench/record_report_guard.sh.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
[ -x "$H33_BIN/h33reportcanon" ] || { echo "SKIP: h33reportcanon not built (nlohmann-json missing)"; exit 77; }
manifest=$H33_DATA/golden/reports.sha256
out=$H33_WORK/out
rm -rf "$out"
mkdir -p "$H33_WORK"
realdata=-
[ -d "${H33_REALDATA:-}" ] && realdata=$H33_REALDATA
# The manifest's cases, without the real programs when they are not here.
awk '{ sub(/\.(json\.canon|csv|status)$/, "", $2); print $2 }' "$manifest" | LC_ALL=C sort -u |
    { if [ "$realdata" = - ]; then grep -v '^real_'; else cat; fi; } >"$H33_WORK/cases"
[ -s "$H33_WORK/cases" ] || fail "the manifest names no case"
bash "$H33_SRC/bench/report_guard_outputs.sh" "$H33_BIN" "$H33_DATA" "$realdata" "$out" "$H33_WORK/cases"
cd "$out"
# Every case has its three outputs, in the manifest and in the run.
missing=0
while read -r case_; do
    for kind in json.canon csv status; do
        if ! grep -q "  $case_\.$kind\$" "$manifest"; then
            echo "the manifest has no $kind of $case_"; missing=1
        fi
        if [ ! -f "$case_.$kind" ]; then
            echo "the run made no $kind of $case_"; missing=1
        fi
    done
done <"$H33_WORK/cases"
[ "$missing" = 0 ] || fail "cases without all their outputs"
grep -F -f <(sed 's/.*/  &./' "$H33_WORK/cases") "$manifest" >"$H33_WORK/manifest.here"
if ! sha256sum -c --quiet "$H33_WORK/manifest.here"; then
    fail "reports differ from the recorded ones (see $out)"
fi
echo "PASS: $(wc -l <"$H33_WORK/cases") cases, $(wc -l <"$H33_WORK/manifest.here") outputs identical"
