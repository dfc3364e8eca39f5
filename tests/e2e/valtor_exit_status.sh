#!/usr/bin/env bash
# The exit status of 'h33host convert': 0 converted, 1 converted with
# counted errors (the program must not be used), 3 the conversion failed
# or a report asked for was not written; mom_valtor_error_count after each
# run.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -f n33.log

run() { # expected-status args...: h33host with the MOM results in mom.tcl
    local expected=$1
    shift
    expect_status "$expected" stdout.txt stderr.txt "$H33HOST" --mom-out mom.tcl "$@"
}

run 0 convert --temp-dir . "$H33_DATA/entry_basic.ptp" ok.up
[ "$(mom_value mom.tcl valtor_error_count)" = 0 ] || fail "clean run: valtor_error_count"

# 25 moves of 0.01 mm at 1200 mm/min and then a stop cannot be braked
# within the window at 1 mm/s^2: counted errors, warning box.
run 1 convert --temp-dir . --acc 1 "$H33_DATA/entry_brake_errors.ptp" errors.up
[ "$(mom_value mom.tcl valtor_error)" = 0 ] || fail "valtor_error $(mom_value mom.tcl valtor_error)"
grep -q ' Error 1 : ' stdout.txt || fail "numbered error in the listing"
grep -q 'Программу использовать НЕЛЬЗЯ' stderr.txt || fail "warning box"
[ -s errors.up ] || fail "the program is still written"
[ "$(mom_value mom.tcl valtor_error_count)" = 2 ] || fail "errors: valtor_error_count"
grep -q 'h33host: 2 error(s) counted' stderr.txt || fail "count on standard error"

# Source missing: -1, error total 1, results still written.
run 3 convert --temp-dir . missing.ptp missing.up
[ "$(mom_value mom.tcl valtor_error)" = -1 ] || fail "valtor_error $(mom_value mom.tcl valtor_error)"
for name in valtor_time valtor_time2 SUMX SUMY SUMZ; do
    [ "$(mom_value mom.tcl $name)" = 0 ] || fail "$name $(mom_value mom.tcl $name)"
done
[ "$(mom_value mom.tcl valtor_error_count)" = 1 ] || fail "failed run: valtor_error_count"
grep -q 'Error 1 :  $' stdout.txt || { cat stdout.txt; fail "listing error"; }
grep -q ' Ошибка открытия исходной программы - Ptp_to_up' stdout.txt || fail "listing error text"
grep -q 'Общее число ошибок допущенных при преобразовании:= 1 ' stdout.txt || fail "error total"
grep -q '\[uc1601 1\] Ptp_to_up' stderr.txt || fail "failure box"
iconv -f CP1251 -t UTF-8 n33.log | grep -q 'File name (dest) = missing.up Error 1:  $' || fail "log error"

# Destination not creatable: -2.
run 3 convert --temp-dir . "$H33_DATA/entry_basic.ptp" no/such/dir/out.up
[ "$(mom_value mom.tcl valtor_error)" = -2 ] || fail "valtor_error $(mom_value mom.tcl valtor_error)"
grep -q ' Ошибка создания выходной программы - Ptp_to_up' stdout.txt || fail "listing error text"
[ "$(mom_value mom.tcl valtor_error_count)" = 1 ] || fail "failed output: valtor_error_count"

# A report that cannot be written fails the run with its reason; the
# program is written all the same, and the other reports too.
# h33host refuses such a --report before the run (exit 2, nothing written,
# an English reason); a post that names it in mom_valtor_report_file gets
# valtor's own reason.
while IFS='|' read -r report reason refusal; do
    rm -f ok.up ok.json
    run 2 convert --temp-dir . "$H33_DATA/entry_basic.ptp" ok.up --report ok.json --report "$report"
    grep -qF "h33host: --report $report is refused: $refusal; nothing was run or written" stderr.txt ||
        { cat stderr.txt; fail "$report: refusal"; }
    [ ! -e ok.up ] && [ ! -e ok.json ] && [ ! -e "$report" ] || fail "$report: refused, yet written"
    run 3 convert --temp-dir . "$H33_DATA/entry_basic.ptp" ok.up \
        --set valtor_report_file="$(printf 'ok.json\n%s' "$report")"
    grep -qF "h33host: отчёт $report не записан: $reason" stderr.txt || { cat stderr.txt; fail "$report: reason"; }
    grep -qF "Внимание: отчёт $report не записан: $reason" stdout.txt || fail "$report: listing"
    [ -s ok.up ] && [ -s ok.json ] || fail "$report: the program or the other report is missing"
    [ ! -e "$report" ] || fail "$report: a file was left"
done <<'TABLE'
report.txt|формат не задан расширением (.json, .csv или .html)|its extension names no report format (.json, .csv, .html)
no/such/dir/report.csv|файл не создан (No such file or directory)|its folder no/such/dir/ does not exist
TABLE
# A device behind a report's name is refused before anything is written
# to it; the link is left as it is.
if [ -w /dev/full ]; then
    ln -sf /dev/full full.csv
    run 3 convert --temp-dir . "$H33_DATA/entry_basic.ptp" ok.up --report full.csv
    grep -qF "h33host: отчёт full.csv не записан: это не обычный файл (папка, канал или устройство)" stderr.txt ||
        { cat stderr.txt; fail "full.csv: reason"; }
    [ -L full.csv ] || fail "full.csv: the link was removed"
fi

# A run whose mom_valtor_error_count valtor could not write is unconfirmed:
# 3, never 0, even when its mom_valtor_error says 0.  The count cannot be
# written when the post left an array of that name (a text cannot replace
# an array); the conversion itself goes through.
case_name="no count written"
run 3 --set-array valtor_error_count=0 convert --temp-dir . "$H33_DATA/entry_basic.ptp" nocount.up
[ "$(mom_value mom.tcl valtor_error)" = 0 ] || fail "valtor_error $(mom_value mom.tcl valtor_error)"
[ -z "$(mom_value mom.tcl valtor_error_count)" ] || fail "valtor wrote a count"
expect_line stderr.txt "h33host: the conversion is unconfirmed: valtor wrote no mom_valtor_error_count"
[ -s nocount.up ] || fail "no program"

# Settings valtor cannot read (an element of valtor_param that is no
# number, and none of the older variables): valtor stops before
# converting and says so in its results, -3 and one error, whatever the
# post had set beforehand: 3, never 0.  (An element is set as a text
# through Tcl's array syntax, which the store without Tcl does not have.)
if [ "${H33_WITH_TCL:-OFF}" = ON ]; then
    for preset in "--set valtor_error=0 --set valtor_error_count=0" ""; do
        case_name="unread settings ${preset:-no preset}"
        read -r -a words <<<"$preset"
        run 3 ${words[@]+"${words[@]}"} --set 'valtor_param(2)=abc' convert --temp-dir . "$H33_DATA/entry_basic.ptp" unread.up
        grep -qF 'Переменные не установлены' stderr.txt || fail "no box about the settings"
        [ "$(mom_value mom.tcl valtor_error)" = -3 ] || fail "valtor_error $(mom_value mom.tcl valtor_error)"
        [ "$(mom_value mom.tcl valtor_error_count)" = 1 ] || fail "valtor_error_count $(mom_value mom.tcl valtor_error_count)"
        expect_line stderr.txt "h33host: the conversion failed (mom_valtor_error -3)"
    done
    case_name=
fi
case_name=
echo "ok"
