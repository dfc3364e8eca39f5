#!/usr/bin/env bash
# Re-records the checksums that the report guard (tests/e2e/report_identical.sh)
# compares against, from the reports the built h33host writes now:
#   bench/record_report_guard.sh [BUILD_DIR] [CASE...]   (default: build, every case)
# Run it only after a deliberate change of what a report says, and say in
# the commit which change explains each case whose checksums moved.  With
# CASE names, only those cases' lines are re-recorded and the others kept.
# The real programs come from $H33_REALDATA (by default ../shared/realdata).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
manifest=$root/tests/data/golden/reports.sha256
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases_file=
if [ $# -gt 0 ]; then
    printf '%s\n' "$@" >"$work/cases"
    cases_file=$work/cases
fi
bash "$root/bench/report_guard_outputs.sh" "$build/bin" "$root/tests/data" \
    "${H33_REALDATA:-$root/../shared/realdata}" "$work/out" $cases_file
cd "$work/out"
sha256sum $(ls | LC_ALL=C sort) >"$work/new"
if [ -n "$cases_file" ] && [ -f "$manifest" ]; then
    grep -v -F -f <(sed 's/.*/  &./' "$cases_file") "$manifest" >>"$work/new" || true
fi
LC_ALL=C sort -k 2 "$work/new" >"$manifest"
echo "recorded $(wc -l <"$manifest") report checksums in $manifest"
