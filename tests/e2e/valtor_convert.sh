#!/usr/bin/env bash
# A post run through 'h33host convert': the converted program, the MOM
# results, the listing and the run log "n33.log", appended run after run.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -f n33.log out.up out5.up mom.tcl listing.raw


"$H33HOST" --mom-out mom.tcl --listing listing.raw \
    convert --temp-dir "$H33_WORK" --part part1 "$H33_DATA/entry_basic.ptp" out.up \
    >stdout.txt 2>stderr.txt || fail "exit status $? (want 0)"

# Header copied, blocks renumbered, feeds written as codes (1500 -> 1200).
head -3 out.up | diff - <(head -3 "$H33_DATA/entry_basic.ptp") || fail "header not copied"
grep -qx 'N001G01X1000Y-250F0712' out.up || { cat out.up; fail "first block"; }
awk 'length($0) > 99 { bad = 1 } END { exit bad }' out.up || fail "block over 99 characters"

[ "$(mom_value mom.tcl valtor_error)" = 0 ] || fail "valtor_error $(mom_value mom.tcl valtor_error)"
[ "$(mom_value mom.tcl SUMX)" = 15 ] && [ "$(mom_value mom.tcl SUMY)" = 8 ] && [ "$(mom_value mom.tcl SUMZ)" = -5 ] || { cat mom.tcl; fail "sums"; }
time1=$(mom_value mom.tcl valtor_time); time2=$(mom_value mom.tcl valtor_time2)
[[ "$time1" =~ ^[0-9]+$ && "$time2" =~ ^[0-9]+$ ]] || fail "times $time1 $time2"
[ "$time2" -gt "$time1" ] || fail "valtor_time2 $time2 not above valtor_time $time1"

# The listing (raw bytes in listing.raw, converted on standard output).
grep -q 'SUMX =     15.00 mm' stdout.txt || { cat stdout.txt; fail "listing sums"; }
grep -q "Время выполнения программы -> " stdout.txt || fail "listing time"
grep -q "Общее число ошибок допущенных при преобразовании:= 0 " stdout.txt || fail "error total"
cmp -s <(iconv -f CP1251 -t UTF-8 listing.raw) stdout.txt || fail "--listing differs from the shown listing"
grep -q '\[message_dialog Valtor type=2\] Контр.суммы:' stderr.txt || { cat stderr.txt; fail "summary box"; }
if grep -q 'type=0' stderr.txt; then fail "warning box without errors"; fi

# The run log, in order.
log=$(iconv -f CP1251 -t UTF-8 n33.log)
expected_order=(
    ' #********************************************************************'
    ' Старт преобразований...............'
    ' Дата: '
    " ENV(TEMP)= $H33_WORK "
    " PATH= $H33_WORK/n33.log "
    $'\t Максимально допустимая подача при полном реверсе (мм/мин)= 100 '
    $'\t Нумерация кадров = 0 '
    ' Part = part1 '
    " File name (source) = $H33_DATA/entry_basic.ptp "
    " File name (dest) = out.up "
    ' COMMENT=ENTRY TEST PART'
    ' COMMENT=(TOOL D10 R0)'
    ' SUMX=      15.00 '
    ' Время выполнения программы -> '
    ' Общее число ошибок допущенных при преобразовании:= 0 '
    ' Конец преобразований.......: '
    '#********************************************************************'
)
rest=$log
for part in "${expected_order[@]}"; do
    [[ "$rest" == *"$part"* ]] || { echo "$log"; fail "log lacks, or has out of order: [$part]"; }
    rest=${rest#*"$part"}
done
[ -z "$rest" ] || fail "log ends with [$rest] after the closing star line"
grep -Eq '^ Дата: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$' <<<"$log" \
    || fail "date line"

# A second run with five-digit numbering appends; its opening star line
# begins on the line after the first run's closing one.
first_size=$(stat -c %s n33.log)
"$H33HOST" convert --temp-dir "$H33_WORK" --seqno 3 --messages OFF \
    "$H33_DATA/entry_basic.ptp" out5.up >/dev/null 2>stderr2.txt || fail "second run"
grep -qx 'N00001G01X1000Y-250F0712' out5.up || { cat out5.up; fail "five-digit numbers"; }
if grep -q 'message_dialog' stderr2.txt; then fail "boxes with messages OFF"; fi
# Each run has an opening and a closing star line (the closing one after
# the blank that ends the end line).
[ "$(grep -c '^ #\*\{68\}$' n33.log)" = 4 ] || fail "two runs of star lines"
joint=$(tail -c +"$((first_size - 68))" n33.log | head -c 140)
[ "$joint" = "#$(printf '*%.0s' $(seq 68))"$'\n'" #$(printf '*%.0s' $(seq 68))" ] \
    || fail "runs not joined by one line feed: [$joint]"
echo "ok"
