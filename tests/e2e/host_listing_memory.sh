#!/usr/bin/env bash
# h33host streams the listing: a conversion with 80 000 counted errors (a
# listing of 17 MB) runs within 48 MB of address space, where holding the
# listing took more than 100 MB.  Skipped (77) under the sanitizers and
# valgrind, which need address space of their own.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
require_address_space_limit
enter_work
fail_show=(err.txt)
# Every fifth block is 95 characters long, too long once renumbered to five
# digits: one counted error (and its listing lines) each.
awk 'BEGIN {
    print "%"
    pad = sprintf("%85s", ""); gsub(/ /, "A", pad)
    for (n = 1; n <= 400000; n++) {
        x = n % 1000 + 1
        if (n % 5 == 0) printf "N%dG01X%d(%s)\n", n % 10, x, pad
        else printf "N%dG01X%dF1000\n", n % 10, x
    }
    print "N1M30"
}' >errors.ptp
set +e
( ulimit -v 49152; "$H33HOST" convert --temp-dir . --seqno 1 --messages OFF errors.ptp errors.up \
    --listing errors.lst >listing.txt 2>err.txt )
status=$?
set -e
[ "$status" = 1 ] || fail "status $status (want 1: errors counted) within the memory limit"
iconv -f CP1251 -t UTF-8 errors.lst >printed.lst
total=$(sed -n 's/^ Общее число ошибок допущенных при преобразовании:= \([0-9]*\) $/\1/p' printed.lst)
[ "${total:-0}" -ge 80000 ] || fail "the listing's total is [$total], fewer errors than this test assumes"
grep -qF "h33host: $total error(s) counted" err.txt || fail "the error total was not read back"
[ "$(wc -c <errors.lst)" -gt 15000000 ] || fail "the listing is smaller than this test assumes"
cmp -s printed.lst listing.txt || fail "the printed listing is not the whole listing"
echo PASS
