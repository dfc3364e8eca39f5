#!/usr/bin/env bash
# kesvan through h33host: the post's option variables are read with their
# look-ups and defaults and written back after a cancelled dialog.
set -euo pipefail

source "$(dirname "$0")/lib/kesvan_session.bash"

# has_text NAME VAR TEXT: the MOM text variable VAR holds exactly TEXT.
has_text() {
    grep -qxF "set mom_$2 {$3}" "$work/$1.mom" || fail "$1: mom_$2 is not {$3}: $(grep "mom_$2 " "$work/$1.mom" || echo absent)"
}

# has_number NAME VAR VALUE: VAR holds the number VALUE.
has_number() {
    awk -v var="mom_$2" -v want="$3" '
        $1 == "set" && $2 == var { gsub(/[{}]/, "", $3); found = 1; ok = ($3 + 0 == want + 0) }
        END { exit !(found && ok) }' "$work/$1.mom" || fail "$1: mom_$2 is not $3: $(grep "mom_$2 " "$work/$1.mom" || echo absent)"
}

logged() {
    grep -qF -- "$2" "$work/$1.log" || fail "$1: the log lacks \"$2\""
}

run method_exact 'cancel\n' --set case_method=VALTOR
logged method_exact "mom_case_method=VALTOR (1)"
has_text method_exact case_method VALTOR
has_text method_exact case_button UF_UI_CANCEL

run method_case 'cancel\n' --set case_method=valtor
logged method_case "mom_case_method=NONE (0)"
has_text method_case case_method NONE

run method_empty 'cancel\n' --set case_method=
has_text method_empty case_method NONE

run machine_h33 'cancel\n' --set case_machine=H33
logged machine_h33 "mom_case_machine=H33 (10)"
logged machine_h33 "mom_case_machine=FP17CMN (5)"
has_text machine_h33 case_machine FP17CMN

run rewind_empty 'cancel\n' --set sys_rewind_stop_code=
logged rewind_empty "mom_sys_rewind_stop_code= (0)"
has_text rewind_empty sys_rewind_stop_code ""

run rewind_other 'cancel\n' --set 'sys_rewind_stop_code=#'
has_text rewind_other sys_rewind_stop_code '$'

run radius_text 'cancel\n' --set kin_min_arc_radius=abc
has_number radius_text kin_min_arc_radius 0
logged radius_text "mom_kin_min_arc_radius=0.00"

# Cancelled, the dialog creates nothing the post had not set: the dump
# holds the button alone.
run defaults 'cancel\n'
logged defaults "mom_kin_min_arc_radius=0.16"
logged defaults "mom_kin_min_arc_length=0.10"
[ "$(cat "$work/defaults.mom")" = "set mom_case_button {UF_UI_CANCEL}" ] \
    || fail "defaults: variables created: $(cat "$work/defaults.mom")"

# The symmetry is the post's own after a cancel, the form's after OK.
run symmetry 'cancel\n' --set trans_output_mode=2
has_text symmetry trans_output_mode 2
run symmetry_ok 'ok\n' --set trans_output_mode=2
has_text symmetry_ok trans_output_mode 0

run end_code 'cancel\n' --set sys_end_of_program_code=30
has_number end_code sys_end_of_program_code 30
logged end_code "mom_sys_end_of_program_code=30"
grep -q 'set mom_sys_end_of_program_code {30\.0*}$\|set mom_sys_end_of_program_code 30\.0*$' "$work/end_code.mom" \
    || fail "end_code: the code is not written as a double"

run arrays 'cancel\n' --set-array valtor_param=10,20,30,40 --set-array ugpost_param=1,2,3,4,5,6,7,8,9,10,11
has_number arrays 'valtor_param(3)' 40
has_number arrays 'ugpost_param(10)' 11

echo "kesvan MOM exchange: ok"
