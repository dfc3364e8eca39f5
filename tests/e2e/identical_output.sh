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
count=$(wc -l <"$golden/manifest.sha256")
[ "$count" -ge 1000 ] || fail "manifest holds only $count outputs"
if ! sha256sum -c --quiet "$golden/manifest.sha256"; then
    fail "outputs differ from the recorded ones (see $out)"
fi
echo "PASS: $count outputs identical"
