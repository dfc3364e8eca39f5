#!/usr/bin/env bash
# A post script calls the test plug-in twice: the host unloads it after each
# call, so its call counter starts from zero both times; the plug-in's
# results are the script's variables, numbers usable by expr.
set -euo pipefail
source "$(dirname "$0")/lib/tcl_post.bash"
cat > post.tcl <<'TCL'
set mom_test_in "a {b} \$c"
set mom_test_array(0) 1.5
set mom_test_array(1) 2
set mom_test_array(2) 3
MOM_run_user_function testplug ufusr
set first $mom_test_calls
MOM_run_user_function [file join [lindex $argv 0] testplug.so] ufusr
puts "calls $first $mom_test_calls"
puts "out $mom_test_out"
puts "array_status $mom_test_array_status"
puts "sum [expr {$mom_test_sum * 2}] doubled $mom_test_doubled(0) $mom_test_doubled(2)"
set mom_test_array(1) abc
MOM_run_user_function testplug ufusr
puts "bad_element_status_nonzero [expr {$mom_test_array_status != 0}]"
puts "argc $argc argv0 [file tail $argv0]"
TCL
out=$("$H33HOST" post post.tcl "$H33_BIN" 2>transcript.txt)
expected="calls 1 1
out got:a {b} \$c
array_status 0
sum 13.0 doubled 3.0 6.0
bad_element_status_nonzero 1
argc 1 argv0 post.tcl"
# the listing lines come first on stdout; compare the script's own lines
script_lines=$(printf '%s\n' "$out" | grep -v '^Вызов')
if [ "$script_lines" != "$expected" ]; then
    printf '%s\n' "$out"; fail "unexpected script output"
fi
[ "$(grep -c '^\[uc1601 1\] Тест завершён$' transcript.txt)" = 3 ] || { cat transcript.txt; fail "three calls in the transcript"; }

# A failing script: exit 1 and the Tcl error on stderr.
echo 'MOM_run_user_function no_such_plugin ufusr' > bad.tcl
set +e
"$H33HOST" post bad.tcl >/dev/null 2>err.txt
status=$?
set -e
[ "$status" = 1 ] || fail "failing script gave $status"
grep -q 'no such plug-in' err.txt || { cat err.txt; fail "no Tcl error"; }
echo PASS
