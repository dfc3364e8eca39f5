#!/usr/bin/env bash
# Bad sources, bad outputs and capacity limits of `h33host convert`: every
# case ends in its documented status with a clear message, the source is
# byte-identical afterwards, and a failed conversion leaves no output.
# The table of cases is docs/robustness.md.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- case_* logs
mkdir logs
data="$H33_DATA/robustness"
is_root=0
[ "$(id -u)" = 0 ] && is_root=1

fail_show=(out.txt err.txt)

# run NAME STATUS SOURCE DEST [convert options...]
# Runs the conversion in a directory of its own, keeps a copy of the source
# to compare afterwards, and checks the exit status.
run() {
    case_name=$1
    local expected=$2 source=$3 dest=$4
    shift 4
    local copy=""
    if [ -f "$source" ] && [ -r "$source" ]; then
        copy=$(mktemp "$H33_WORK/logs/source.XXXXXX")
        cp -- "$source" "$copy"
    fi
    set +e
    "$H33HOST" convert "$source" "$dest" --temp-dir "$H33_WORK/logs" "$@" >out.txt 2>err.txt
    status=$?
    set -e
    if [ -n "$copy" ]; then
        cmp -s -- "$copy" "$source" || fail "the source changed"
        rm -f -- "$copy"
    fi
    [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
    grep -q "AddressSanitizer\|runtime error" err.txt && fail "sanitizer report" || true
}

# The run failed cleanly: status 3, the listing names the failure, and no
# output file was left behind.
expect_failed() { # message-pattern dest
    grep -q -- "$1" out.txt || fail "the listing does not say '$1'"
    grep -q "the conversion failed" err.txt || fail "no failure note on standard error"
    [ ! -e "$2" ] || fail "an output was left at $2"
}

# The run converted the program with no counted error.
expect_clean() { # dest
    [ -f "$1" ] || fail "no output"
    grep -q "Общее число ошибок допущенных при преобразовании:= 0" out.txt || fail "errors counted"
}

expect_bytes() { # dest expected-bytes (printf format)
    printf "$2" > expected.bin
    cmp -s expected.bin "$1" || { od -c "$1" | head -20; fail "output differs from the expected bytes"; }
}

# ---- sources ------------------------------------------------------------

mkdir case_long && cd case_long
# A block line of 10 000 characters (blanks after the feed value, which
# belong to it) and a value of 9 990 digits: read in pieces of 99.
{ printf '%%\nN001G01X1000F1500'; printf '%9983s\n' ''; printf 'N002X500\nN003M30\n'; } > blanks.ptp
[ "$(sed -n 2p blanks.ptp | wc -c)" = 10001 ] || fail "fixture: the line is not 10 000 characters"
run long_blanks 0 blanks.ptp blanks.up
expect_clean blanks.up
grep -q '^N001G01X1000F0712' blanks.up || fail "the first piece is not the converted block"
grep -q 'N00[0-9]X500' blanks.up && grep -q 'M30$' blanks.up || fail "blocks after the long line were lost"
{ printf '%%\nN001G01X'; head -c 9990 /dev/zero | tr '\0' 1; printf 'F1500\nN002Y500\nN003M30\n'; } > digits.ptp
# The feed word cannot be added to the first piece (it would outgrow 99
# characters): a counted error that quotes the block, status 1.
run long_digits 1 digits.ptp digits.up
grep -q ' Error 1 : ' out.txt && grep -q 'длиннее 99 символов' out.txt || fail "the refused edit is not reported"
grep -q 'must not be used' err.txt || fail "no note from h33host"
grep -q 'M30$' digits.up || fail "the program's end was lost"
cd ..

mkdir case_bytes && cd case_bytes
# Bytes above 127 inside blocks pass through untouched.
printf '%%\nN001G01X1000\xe9\xffF1500\nN002X5\xc400\nN003M30\n' > high.ptp
run high_bytes 0 high.ptp high.up
expect_clean high.up
LC_ALL=C grep -a -q $'^N001G01X1000\xe9\xffF0712$' high.up || fail "the bytes of block 1 changed"
LC_ALL=C grep -a -q $'^N002X5\xc400F0' high.up || fail "the bytes of block 2 changed"
# A NUL byte inside a block.
printf '%%\nN001G01X10\000\xe9\xff00F1500\nN002X500F1000\nN003M30\n' > nul.ptp
run nul_byte 0 nul.ptp nul.up
[ -f nul.up ] || fail "no output"
grep -q 'N00[0-9]X500F0' nul.up && grep -q 'M30$' nul.up || fail "blocks after the NUL line were lost"
cd ..

mkdir case_lines && cd case_lines
# CR-only line ends: the file is one line, converted as one block; it has
# no line end, so it gets one before the stop block that follows it.
run cr_only 0 "$data/cr_only.ptp" cr.up
expect_clean cr.up
expect_bytes cr.up '%%\rN001G01X1000F0712\rN002X500\rN003M30\r\nN002F0000\n'
# Only "%" lines: each is a block without a move, written as it is.
run only_percent 0 "$data/only_percent.ptp" percent.up
expect_clean percent.up
cmp -s "$data/only_percent.ptp" percent.up || fail "the % lines changed"
# No block at all: the header is copied.
run no_block 0 "$data/no_block.ptp" none.up
expect_clean none.up
cmp -s "$data/no_block.ptp" none.up || fail "the header changed"
: > empty.ptp
run empty_source 0 empty.ptp empty.up
expect_clean empty.up
[ ! -s empty.up ] || fail "an empty source gave a non-empty program"
cd ..

mkdir case_values && cd case_values
# F values beyond 32 bits saturate, then the highest feed applies.
run feed_limits 0 "$data/feed_limits.ptp" feeds.up
expect_clean feeds.up
expect_bytes feeds.up '%%\nN001G01X1000F0712\nN002X500F0712\nN003X500F0712\nN004F0000\nN005M30\n'
run feed_limits_plain 0 "$data/feed_limits.ptp" feeds_plain.up --feed-code OFF
expect_bytes feeds_plain.up '%%\nN001G01X1000F1200\nN002X500F1200\nN003X500F1200\nN004F0000\nN005M30\n'
# Coordinates of 30 digits, "-", "+-5", "1-2", "1.2.3": read as sscanf reads
# them, written back unchanged.
run odd_coordinates 0 "$data/odd_coordinates.ptp" odd.up
expect_clean odd.up
for word in X111111111111111111111111111111F0712 'X-Y+-5' 'Z1-2' 'X1.2.3'; do
    grep -q -- "$word" odd.up || fail "the word $word is not in the output"
done
grep -q 'SUMX = *1111111' out.txt || fail "the 30-digit X is not in the check sum"
# Its length overflows single precision: the time is infinite, and the
# whole hours shown saturate instead of wrapping to a negative count.
grep -q 'inf (сек' out.txt || fail "the time is not infinite"
grep -q -- '-[0-9]* (ч)' out.txt && fail "negative hours shown for an infinite time" || true
# The same with every report: the infinite length and time reach each
# writer, and the page's plots take their decimals from the path's extent.
run odd_coordinates_reports 0 "$data/odd_coordinates.ptp" odd_reported.up \
    --report odd.json --report odd.csv --report odd.html
cmp -s odd.up odd_reported.up || fail "a report changed the program"
for report in odd.json odd.csv odd.html; do
    [ -s "$report" ] || fail "no $report written"
done
cd ..

mkdir case_million && cd case_million
# A million blocks without a move, generated here.
{ printf '%%\nN001G01X1000F1500\n'; awk 'BEGIN { for (i = 0; i < 1000000; i++) print "N002M08" }'; printf 'N003M30\n'; } > million.ptp
start=$SECONDS
run million_blocks 0 million.ptp million.up
# Under valgrind (make memcheck) the time says nothing about the converter.
if [ -z "${H33_MEMCHECK:-}" ]; then
    [ $((SECONDS - start)) -le 20 ] || fail "a million blocks took $((SECONDS - start)) s"
fi
expect_clean million.up
[ "$(wc -l < million.up)" = 1000004 ] || fail "$(wc -l < million.up) lines written"
rm -f million.ptp million.up
cd ..

mkdir case_brake && cd case_brake
# Feeds that cannot be braked within the window: counted errors, the
# program is written and marked as not to be used (status 1).
run unbrakable 1 "$H33_DATA/entry_brake_errors.ptp" brake.up --reverse 1000 --acc 1
[ -f brake.up ] || fail "no output"
grep -q ' Error 1 : ' out.txt && grep -q ' Error 2 : ' out.txt || fail "the errors are not listed"
grep -q 'НЕЛЬЗЯ' err.txt || fail "no 'must not be used' box"
grep -q 'the converted program must not be used' err.txt || fail "no note from h33host"
cd ..

# ---- sources that cannot be read ----------------------------------------

mkdir case_unreadable && cd case_unreadable
mkdir a_directory
run source_directory 3 a_directory dir.up
expect_failed 'Ошибка открытия исходной программы' dir.up
run source_vanished 3 no_such.ptp gone.up
expect_failed 'Ошибка открытия исходной программы' gone.up
printf 'kept\n' > kept.up
run source_vanished_keeps_output 3 no_such.ptp kept.up
[ "$(cat kept.up)" = kept ] || fail "an existing output was touched although the source could not be read"
if [ "$is_root" = 0 ]; then
    cp "$data/plain.ptp" locked.ptp
    chmod 000 locked.ptp
    run source_unreadable 3 locked.ptp locked.up
    expect_failed 'Ошибка открытия исходной программы' locked.up
    chmod 644 locked.ptp
else
    echo "skipped source_unreadable: running as root, where file permissions do not bite"
fi
cd ..

# ---- outputs that cannot be written --------------------------------------

mkdir case_outputs && cd case_outputs
cp "$data/plain.ptp" source.ptp
run output_missing_dir 3 source.ptp no_dir/out.up
expect_failed 'Ошибка создания выходной программы' no_dir/out.up
# A device is no program: refused before anything is written (FIFOs are
# in robustness_files.sh).
for dest in /dev/full /dev/null; do
    run "output_device $dest" 3 source.ptp "$dest"
    grep -q 'Ошибка создания выходной программы' out.txt || fail "not refused"
    [ -c "$dest" ] || fail "$dest was removed"
done
# A regular file that fills up: a file size limit of 32 kB makes the
# writes fail (EFBIG; SIGXFSZ ignored) long before the program is written.
# The incomplete output is removed.
{ printf '%%\nN001G01X1000F1500\n'; awk 'BEGIN { for (i = 0; i < 100000; i++) print "N002M08" }'; printf 'N003M30\n'; } > big.ptp
cp big.ptp big.copy
case_name=output_disk_full
set +e
( trap '' XFSZ; ulimit -f 64; exec "$H33HOST" convert big.ptp full.up --temp-dir "$H33_WORK/logs" ) 2>err.txt | cat > out.txt
status=${PIPESTATUS[0]}
set -e
[ "$status" = 3 ] || fail "exit status $status, expected 3"
cmp -s big.ptp big.copy || fail "the source changed"
expect_failed 'Ошибка создания выходной программы' full.up
rm -f big.ptp big.copy
# h33host refuses DEST = SOURCE, by any name, before the plug-in runs; the
# converter's own refusal is reached when a post names the source as its
# output (here through --set, which h33host does not judge).
ln -s source.ptp link.ptp
ln source.ptp hard.ptp
for dest in source.ptp ../case_outputs/./source.ptp link.ptp hard.ptp; do
    run "output_is_source ($dest)" 2 source.ptp "$dest"
    grep -qF "DEST $dest is the same file as SOURCE source.ptp" err.txt || fail "not refused by name"
done
run output_is_source_from_post 3 source.ptp other.up --set valtor_ptp_file_name=source.ptp
grep -q 'Ошибка создания выходной программы' out.txt || fail "not refused"
cmp -s "$data/plain.ptp" source.ptp || fail "the source changed"
run output_is_directory 2 source.ptp .
grep -qF "DEST . is refused: it is a folder" err.txt || fail "folder not named"
if [ "$is_root" = 0 ]; then
    mkdir read_only
    chmod 555 read_only
    run output_read_only_dir 3 source.ptp read_only/out.up
    expect_failed 'Ошибка создания выходной программы' read_only/out.up
    chmod 755 read_only
else
    echo "skipped output_read_only_dir: running as root, where file permissions do not bite"
fi
cd ..

# ---- MOM texts of 100 kB ---------------------------------------------------

mkdir case_big_texts && cd case_big_texts
cp "$data/plain.ptp" source.ptp
big=$(head -c 100000 /dev/zero | tr '\0' a)
run big_part_name 0 source.ptp part.up --part "$big"
expect_clean part.up
# A temporary directory too long for the log path: the run goes on
# without a log, and no log is written under a cut path.  (It comes from
# the host's environment, as a post's would; h33host refuses a --temp-dir
# that is not a folder before the run.)
case_name=big_temp_dir
"$H33HOST" --env "UGII_TEMP_DIR=$H33_WORK/case_big_texts/$big" convert source.ptp temp.up >out.txt 2>err.txt \
    || fail "exit status $?, expected 0"
expect_clean temp.up
[ -z "$(ls -A "$H33_WORK/case_big_texts" | grep -v -x -e source.ptp -e part.up -e temp.up -e out.txt -e err.txt)" ] \
    || fail "something was written beside the outputs: $(ls -A)"
run big_temp_dir_option 2 source.ptp temp.up --temp-dir "$H33_WORK/case_big_texts/$big"
grep -q "the run log's folder .*aaaa (--temp-dir): " err.txt || fail "the folder and its reason are not named"
run big_source_path 3 "$H33_WORK/case_big_texts/$big.ptp" long.up
expect_failed 'Ошибка открытия исходной программы' long.up
run big_output_path 3 source.ptp "$H33_WORK/case_big_texts/$big.up"
grep -q 'Ошибка создания выходной программы' out.txt || fail "not refused"
[ -z "$(find . -maxdepth 1 -name 'aaaa*')" ] || fail "an output was created under a cut name"
big_number=$(head -c 100000 /dev/zero | tr '\0' 9)
set +e
"$H33HOST" --set "valtor_seqno=$big_number" --set "valtor_feed_code=$big" --set "part_name=$big" \
    convert source.ptp set.up --temp-dir "$H33_WORK/logs" >out.txt 2>err.txt
status=$?
set -e
case_name=big_mom_texts
[ "$status" = 0 ] || fail "exit status $status"
cd ..

echo "robustness of convert: all cases passed"
