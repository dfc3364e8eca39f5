#!/usr/bin/env bash
# The reports are streamed: a conversion of 600 000 blocks writes its JSON,
# CSV and HTML reports at once within 64 MB of address space, where keeping
# the record of every line took 58 MB for the lines alone (96 bytes each)
# besides the program's own.  Each report is whole: one JSON line object
# and one CSV row per output line, the JSON's last key after its lines,
# the page's end (the run has five threads: the conversion, the record
# builder, the timing, the report and the writing thread).  Skipped (77)
# under the sanitizers and valgrind, which need address space of their own.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
require_address_space_limit
enter_work
fail_show=(err.txt)
rm -f long.json long.csv long.html long.up
# Moves of 1 to 1000 hundredths of a millimetre along X and Y in turn, one
# feed: no counted error, so nothing but the lines could grow.
awk 'BEGIN {
    print "%"
    print "N1G01X100F1000"
    for (n = 2; n <= 600000; n++) {
        if (n % 2) printf "N%dX%d\n", n % 1000, n % 1000 + 1
        else printf "N%dY%d\n", n % 1000, n % 1000 + 1
    }
    print "N1M30"
}' >long.ptp
set +e
# The report's threads each reserve a stack of the stack limit's size, which
# the address space counts: the limit is set to Linux's usual 8 MiB, so that
# the test measures the same on a runner whose limit is higher.
( ulimit -s 8192; ulimit -v 65536; "$H33HOST" convert --temp-dir . --messages OFF long.ptp long.up \
    --report long.json --report long.csv --report long.html >out.txt 2>err.txt )
status=$?
set -e
[ "$status" = 0 ] || fail "status $status within the memory limit (want 0)"
lines=$(wc -l <long.up)
[ "$lines" -gt 600000 ] || fail "the program has $lines lines, fewer than this test assumes"
[ "$(grep -c '^{"out_line":' long.json)" = "$lines" ] || fail "the JSON has not one line object per output line"
[ "$(grep -c '^{"out_line":'"$lines"',' long.json)" = 1 ] || fail "the JSON's last line object is not line $lines"
tail -n 1 long.json | grep -qx '}' || fail "the JSON does not end its object"
grep -q '^"places":\[$' long.json || fail "the JSON has no places after its lines"
[ "$(wc -l <long.csv)" = "$((lines + 1))" ] || fail "the CSV has not one row per output line after its header"
tail -c 200 long.html | grep -q '</html>' || fail "the page is not whole"
echo PASS
