#!/usr/bin/env bash
# Started outside the machining application, valtor asks for a file and its
# parameters and lists the converted program.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
cp "$H33_DATA/entry_basic.ptp" p1.ptp
rm -f p1.ptp_n33.up

"$H33HOST" --module 1 --filebox "$H33_WORK/p1.ptp" --menu 100,1200,50,5,100,5,1 valtor \
    >stdout.txt 2>stderr.txt || fail "exit status $?"
[ -s p1.ptp_n33.up ] || fail "no p1.ptp_n33.up"
# Five-digit numbers (item 6 = 5) and plain feeds.
grep -qx 'N00001G01X1000Y-250F1200' p1.ptp_n33.up || { cat p1.ptp_n33.up; fail "program"; }
grep -q "Исходной файл = $H33_WORK/p1.ptp " stdout.txt || fail "source in the listing"
grep -q "Выходной файл = $H33_WORK/p1.ptp_n33.up " stdout.txt || fail "output in the listing"
grep -q "Дистанция для торможения на окружности (мм)= 100.00 " stdout.txt || fail "arc distance"
# The listing ends with the converted program after the equals line.
last=$(grep -n '^#=\{60\}$' stdout.txt | tail -1 | cut -d: -f1)
tail -n +"$((last + 1))" stdout.txt | cmp -s - p1.ptp_n33.up || fail "program not listed"
# The modal notice, then the note, then the file box.
lines=$(grep -n 'uc1601 1\] Вызов DLL\|nonmodal VALTOR\|filebox Data file' stderr.txt | cut -d: -f1 | tr '\n' ' ')
read -r info note filebox extra <<<"$lines"
[ -n "$filebox" ] && [ -z "${extra:-}" ] && [ "$info" -lt "$note" ] && [ "$note" -lt "$filebox" ] \
    || { cat stderr.txt; fail "order of the notices: $lines"; }
[ ! -e n33.log ] || fail "interactive runs keep no log"

# Counted errors end the run with status 1, as convert's do: 25 moves of
# 0.01 mm and a stop cannot be braked at 1 mm/s^2 (2 errors).
cp "$H33_DATA/entry_brake_errors.ptp" p2.ptp
expect_status 1 stdout.txt stderr.txt "$H33HOST" --module 1 --filebox "$H33_WORK/p2.ptp" \
    --menu 100,1200,1,5,100,0,1 valtor
grep -q 'Общее число ошибок допущенных при преобразовании:= 2 ' stdout.txt || fail "the listing's total"
expect_line stderr.txt "h33host: 2 error(s) counted: the converted program must not be used"
[ -s p2.ptp_n33.up ] || fail "the program is still written"
# The same after 10 000 more blocks: the total stands before a listed
# program far longer than the listing h33host holds in memory.
{ echo %; for _ in $(seq 10000); do echo "N001G01X100F100"; done; tail -n +2 p2.ptp; } >p3.ptp
expect_status 1 stdout.txt stderr.txt "$H33HOST" --module 1 --filebox "$H33_WORK/p3.ptp" \
    --menu 100,1200,1,5,100,0,1 valtor
[ "$(wc -c <p3.ptp_n33.up)" -gt 140000 ] || fail "the long program is not long"
expect_line stderr.txt "h33host: 2 error(s) counted: the converted program must not be used"

# A cancelled file box converts nothing.
rm -f p1.ptp_n33.up
"$H33HOST" --module 1 --filebox-cancel valtor >stdout.txt 2>stderr.txt || fail "cancel: exit status $?"
[ ! -e p1.ptp_n33.up ] || fail "cancelled, yet converted"
[ ! -s stdout.txt ] || fail "cancelled, yet listed"
echo "ok"
