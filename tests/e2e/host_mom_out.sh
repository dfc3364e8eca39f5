#!/usr/bin/env bash
# --mom-out writes every MOM variable as a script that tclsh can source,
# with awkward texts read back byte for byte.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
if ! command -v tclsh >/dev/null 2>&1; then
    echo "SKIP: no tclsh to source the script"
    exit 77
fi
texts=('plain' 'a {b} [c] $d' 'x}y{' 'C:\tmp\n33.log' '' 'semi; colon # hash' 'trailing\')
args=()
for i in "${!texts[@]}"; do
    args+=(--set "t$i=${texts[$i]}")
done
"$H33HOST" "${args[@]}" --set-array test_array=1.5,2,3 --set "test_in=in" \
    --mom-out mom.tcl "$H33_BIN/testplug.so" >/dev/null 2>&1
for i in "${!texts[@]}"; do
    got=$(printf 'source mom.tcl\nputs -nonewline $mom_t%s\n' "$i" | tclsh)
    if [ "$got" != "${texts[$i]}" ]; then
        cat mom.tcl; fail "text $i: expected [${texts[$i]}] got [$got]"
    fi
done
got=$(printf 'source mom.tcl\nputs "$mom_test_out $mom_test_calls $mom_test_doubled(1) [expr {$mom_test_sum + 1}]"\n' | tclsh)
[ "$got" = "got:in 1 4.0 7.5" ] || { cat mom.tcl; fail "results: $got"; }
expect_line mom.tcl 'set mom_test_array(2) 3.0'

# A dump that cannot be written fails the run.
set +e
"$H33HOST" --mom-out /nonexistent-dir/mom.tcl "$H33_BIN/testplug.so" >/dev/null 2>&1
status=$?
set -e
[ "$status" = 2 ] || fail "unwritable --mom-out gave $status"
echo PASS
