#!/usr/bin/env bash
# The real programs' outputs stay byte for byte what they were when
# tests/data/golden/real.sha256 was recorded (see identical_output.sh for
# what is compared).  Skipped (77) when no real programs are there:
# H33_REALDATA names their folder.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
if [ ! -d "${H33_REALDATA:-}" ]; then
    echo "SKIP: no real programs at ${H33_REALDATA:-(unset)} (H33_REALDATA names the folder)"
    exit 77
fi
golden=$H33_DATA/golden
out=$H33_WORK/out
rm -rf "$out"
mkdir -p "$H33_WORK/no_fixtures"
# Only the real programs: no fixtures and no generated cases (the four
# long programs always come along; they are not compared here).
bash "$H33_SRC/bench/golden_outputs.sh" "$H33HOST" "$H33_BIN/h33gen" "$H33_WORK/no_fixtures" \
    "$H33_REALDATA" "$out" 0
cd "$out"
sha256sum -c --quiet "$golden/real.sha256" || fail "real programs differ (see $out)"
echo "PASS: $(wc -l <"$golden/real.sha256") outputs of real programs identical"
