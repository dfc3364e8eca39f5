#!/usr/bin/env bash
# Smoke test: every real program converts and is timed, with feed codes and
# with plain feeds, and no written block is longer than 99 characters.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
if [ ! -d "${H33_REALDATA:-}" ]; then
    echo "SKIP: no real programs at ${H33_REALDATA:-(unset)} (H33_REALDATA names the folder)"
    exit 77
fi
enter_work
count=0
for source in "$H33_REALDATA"/*.src; do
    name=$(basename "$source" .src)
    for coding in ON OFF; do
        set +e
        "$H33HOST" --mom-out "$name.$coding.tcl" convert --temp-dir . --messages OFF \
            --feed-code $coding "$source" "$name.$coding.up" >"$name.$coding.list" 2>"$name.$coding.err"
        status=$?
        set -e
        # 1 (counted errors) is an honest outcome of a real program; a
        # failed conversion or a crash is not.
        [ "$status" = 0 ] || [ "$status" = 1 ] || { tail "$name.$coding.err"; fail "$name $coding: status $status"; }
        grep -qx 'set mom_valtor_error {0}' "$name.$coding.tcl" || fail "$name $coding: valtor_error"
        time=$(sed -n 's/^set mom_valtor_time {\(.*\)}$/\1/p' "$name.$coding.tcl")
        [[ "$time" =~ ^[0-9]+$ ]] || fail "$name $coding: valtor_time [$time]"
        [ -s "$name.$coding.up" ] || fail "$name $coding: empty program"
        awk 'length($0) > 99 { print FILENAME ":" NR ": " length($0); bad = 1 } END { exit bad }' \
            "$name.$coding.up" || fail "$name $coding: block over 99 characters"
        count=$((count + 1))
    done
done
[ "$count" -gt 0 ] || fail "no programs in $H33_REALDATA"
echo "ok: $count conversions"
