#!/usr/bin/env bash
# The converter's outputs stay byte for byte what they were when the
# manifest was recorded: converted programs, listings, MOM results, run logs
# (time stamps aside) and exit statuses of every source fixture, of 200
# programs that h33gen regenerates from fixed seeds with varied settings,
# of four generated programs of 3000 blocks (the real programs are
# identical_output_realdata.sh's).  After a
# deliberate change of behaviour, re-record with bench/record_golden.sh.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
golden=$H33_DATA/golden
out=$H33_WORK/out
rm -rf "$out"
mkdir -p "$H33_WORK"
bash "$H33_SRC/bench/golden_outputs.sh" "$H33HOST" "$H33_BIN/h33gen" "$H33_DATA" - "$out"
cd "$out"
manifest=$golden/manifest.sha256
# The cases are the manifest's own: every case it names has its five
# outputs there, and the run made exactly those cases, so that no case is
# left unguarded (a fixture added without recording) and none is lost.
kinds="log lst mom status up"
cases=$(awk '{ sub(/\.[a-z]+$/, "", $2); print $2 }' "$manifest" | LC_ALL=C sort -u)
[ -n "$cases" ] || fail "the manifest names no case"
for case_ in $cases; do
    for kind in $kinds; do
        grep -q "  $case_\.$kind\$" "$manifest" || fail "the manifest has no $kind output of $case_"
    done
done
made=$(for kind in $kinds; do ls -- *."$kind"; done | sed -E 's/\.[a-z]+$//' | LC_ALL=C sort -u)
if [ "$made" != "$cases" ]; then
    diff <(printf '%s\n' "$cases") <(printf '%s\n' "$made") | sed -n 's/^</recorded, not made:/p; s/^>/made, not recorded:/p' || true
    fail "the run's cases are not the manifest's (record new ones with bench/record_golden.sh)"
fi
if ! sha256sum -c --quiet "$manifest"; then
    fail "outputs differ from the recorded ones (see $out)"
fi
echo "PASS: $(printf '%s\n' $cases | wc -l) cases, $(wc -l <"$manifest") outputs identical"
