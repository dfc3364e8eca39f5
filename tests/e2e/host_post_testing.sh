#!/usr/bin/env bash
# Testing a post with h33host: --env reaches the script's environment and
# the plug-ins' process environment; repeated --dialog answers successive
# dialogs in order; --mom-trace dumps the MOM variables around each call;
# the options dialog's system-log trace stays off the terminal unless
# --verbose, its boxes do not.
set -euo pipefail
source "$(dirname "$0")/lib/tcl_post.bash"
rm -rf ./* 2>/dev/null || true
mkdir home trace tmp
export HOME="$PWD/home"
unset XDG_CONFIG_HOME UGII_TEMP_DIR TEMP
post_dir="UGII_CAM_POST_DIR=$H33_SRC/examples/"

# A post that reads its folder from the environment, shows the dialog
# three times (setting a variable of its own between the calls), then
# converts with valtor, whose run log goes to the process environment's
# TEMP when the host has no UGII_TEMP_DIR.
cat >post.tcl <<'TCL'
puts "folder=[expr {[info exists env(POST_TMP)] ? $env(POST_TMP) : {unset}}]"
set mom_case_method UGPOST
foreach round {1 2 3} {
    set mom_round $round
    MOM_run_user_function kesvan ufusr
    puts "round $round: [expr {[info exists mom_case_button] ? $mom_case_button : {none}}] $mom_case_method"
    unset -nocomplain mom_case_button
}
foreach {i v} {0 100 1 1200 2 50 3 5 4 50} { set mom_valtor_param($i) $v }
set mom_valtor_output_mes OFF
set mom_valtor_file_name [lindex $argv 0]
set mom_valtor_ptp_file_name [lindex $argv 1]
MOM_run_user_function valtor ufusr
puts "valtor_error=$mom_valtor_error"
TCL
printf 'select OPTION_DRIVE 1\nok\n' >valtor.act
printf 'cancel\n' >cancel.act

case_name="post run"
expect_status 0 out.txt err.txt "$H33HOST" --env "$post_dir" --env "POST_TMP=$PWD/tmp" \
    --env "TEMP=$PWD/tmp" --dialog valtor.act --dialog cancel.act --mom-trace trace \
    --transcript transcript.txt post post.tcl "$H33_DATA/entry_basic.ptp" out.up
fail_show=(out.txt err.txt)
expect_line out.txt "folder=$PWD/tmp" "--env does not reach the script's env"
[ -s tmp/n33.log ] || fail "--env TEMP did not reach valtor's process environment (no tmp/n33.log)"
# The files in order; the last one answers every later dialog.
expect_line out.txt "round 1: UF_UI_OK VALTOR"
expect_line out.txt "round 2: UF_UI_CANCEL VALTOR"
expect_line out.txt "round 3: UF_UI_CANCEL VALTOR"
expect_line out.txt "valtor_error=0"

# Four calls: a dump before and after each, numbered in call order.
(cd trace && ls) >trace.list
printf '%s\n' 001-kesvan-after.tcl 001-kesvan-before.tcl 002-kesvan-after.tcl \
    002-kesvan-before.tcl 003-kesvan-after.tcl 003-kesvan-before.tcl 004-valtor-after.tcl \
    004-valtor-before.tcl | cmp -s - trace.list || fail "trace files: $(tr '\n' ' ' <trace.list)"
# Each dump is what the script saw at that moment: the round it set before
# the call, the method before and after the first dialog, valtor's results
# only after its call.
expect_line trace/001-kesvan-before.tcl "set mom_round {1}"
expect_line trace/001-kesvan-before.tcl "set mom_case_method {UGPOST}"
expect_line trace/001-kesvan-after.tcl "set mom_case_method {VALTOR}"
expect_line trace/001-kesvan-after.tcl "set mom_case_button {UF_UI_OK}"
expect_line trace/002-kesvan-before.tcl "set mom_round {2}"
expect_line trace/002-kesvan-after.tcl "set mom_case_button {UF_UI_CANCEL}"
! grep -q '^set mom_valtor_error ' trace/004-valtor-before.tcl || fail "valtor's results before its call"
expect_line trace/004-valtor-after.tcl "set mom_valtor_error {0}"
# The last dump is the script's variables after the call, as --mom-out
# would write them there.
tclsh_dump() { grep -c '^set mom_' "$1"; }
[ "$(tclsh_dump trace/004-valtor-after.tcl)" -gt "$(tclsh_dump trace/004-valtor-before.tcl)" ] \
    || fail "valtor's dump adds no variable"

# The system-log trace (kesvan's mom_... lines) is in the transcript, on
# the terminal only with --verbose; the dialog's boxes stay visible.
grep -q '^\[syslog\] ' transcript.txt || fail "the transcript lacks the system-log lines"
! grep -q '^\[syslog\] ' err.txt || fail "system-log lines on the terminal without --verbose"
printf 'set SPEED_LIMIT 5000\nok\ncancel\n' >refused.act
case_name="verbose"
for verbose in "" --verbose; do
    expect_status 0 out.txt err.txt "$H33HOST" $verbose --env "$post_dir" --dialog refused.act kesvan
    if [ -n "$verbose" ]; then
        grep -q '^\[syslog\] ' err.txt || fail "--verbose does not show the system-log lines"
    else
        ! grep -q '^\[syslog\] ' err.txt || fail "system-log lines shown without --verbose"
    fi
    grep -q '^\[uc1601 1\] Ошибка ввода начального параметра - SPEED_LIMIT' err.txt \
        || fail "the box of a refused value is not shown${verbose:+ with $verbose}"
done

# A trace folder that is not one is refused before anything runs.
case_name="bad trace folder"
expect_status 2 out.txt err.txt "$H33HOST" --mom-trace no/such/folder --env "$post_dir" post post.tcl x y
grep -q "^h33host: --mom-trace no/such/folder: No such file or directory" err.txt || fail "no clear refusal"
expect_status 2 out.txt err.txt "$H33HOST" --mom-trace post.tcl --env "$post_dir" post post.tcl x y
grep -q "^h33host: --mom-trace post.tcl: not a folder" err.txt || fail "no clear refusal of a file"
# One action file may answer several dialogs; it may not be an output.
case_name="dialog files"
expect_status 0 out.txt err.txt "$H33HOST" --env "$post_dir" --dialog cancel.act --dialog cancel.act kesvan
expect_status 2 out.txt err.txt "$H33HOST" --env "$post_dir" --dialog cancel.act --mom-out cancel.act kesvan
grep -q "is the same file as" err.txt || fail "an action file taken as --mom-out"
echo PASS
