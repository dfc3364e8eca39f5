#!/usr/bin/env bash
# The texts of the reports: program text is Windows-1251 and always
# converted from it (never taken for UTF-8 because its bytes happen to be
# valid), file names keep the system's UTF-8, and every JSON report and
# page decodes with a strict UTF-8 decoder whatever bytes the source holds.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }

# A strict decoder: the file must be UTF-8 (no overlong form, surrogate or
# value above U+10FFFF), and a .json file must parse.
strict_utf8() {
    node -e '
        const fs = require("fs");
        const text = new TextDecoder("utf-8", { fatal: true }).decode(fs.readFileSync(process.argv[1]));
        if (process.argv[1].endsWith(".json")) JSON.parse(text);
    ' "$1" || fail "$1 does not decode as strict UTF-8"
}

# "Сё" in Windows-1251 is D1 B8, which is also the UTF-8 form of U+0478
# "Ѹ".  The block holding it outgrows 99 characters when it is renumbered
# with five digits, and the error quotes it.
{
    printf '%%\nN001G01X100F500\nN002X100Y20M08(\321\270)'
    printf '%79s' ''
    printf 'X10 Y10 F800\nN003X100\nN004M05\n'
} >cyrillic.ptp
expect_status 1 out err "$H33HOST" convert cyrillic.ptp cyrillic.up --seqno 1 --temp-dir . \
    --report cyrillic.json --report cyrillic.html
strict_utf8 cyrillic.json
strict_utf8 cyrillic.html
grep -q '"quoted_texts":\["N002X100Y20M08(Сё) ' cyrillic.json || fail "the quoted block is not 'Сё' in the JSON"
grep -q '"message":"[^"]*N002X100Y20M08(Сё) ' cyrillic.json || fail "the message is not 'Сё' in the JSON"
grep -q 'N002X100Y20M08(Сё) ' cyrillic.html || fail "the quoted block is not 'Сё' on the page"
if grep -q 'Ѹ' cyrillic.json cyrillic.html; then fail "Windows-1251 text was taken for UTF-8"; fi

# Bytes that are no UTF-8 at all (a surrogate's form, F5 to F7 leads, an
# overlong form) in a line longer than a block, whose pieces the errors
# quote: still strict UTF-8, as Windows-1251 characters.
{
    printf '%%\nN001G01X1F1200\nN002G01X1(\355\240\200\365\366\367\300\257)'
    printf '%85s' ''
    printf '\nN003M05\n'
} >bytes.ptp
"$H33HOST" convert bytes.ptp bytes.up --seqno 1 --temp-dir . --report bytes.json --report bytes.html \
    >/dev/null 2>&1 || true
[ -s bytes.json ] || fail "no JSON report of bytes.ptp"
strict_utf8 bytes.json
strict_utf8 bytes.html

# File names: UTF-8 names stay as they are; a byte that is not UTF-8 is
# U+FFFD, so the report still decodes.
mkdir -p 'Программы ЧПУ'
cp "$H33_DATA/entry_basic.ptp" 'Программы ЧПУ/деталь.ptp'
expect_status 0 out err "$H33HOST" convert 'Программы ЧПУ/деталь.ptp' 'Программы ЧПУ/деталь.h33' \
    --temp-dir . --report names.json
strict_utf8 names.json
grep -q '"source":"Программы ЧПУ/деталь.ptp"' names.json || fail "the source's UTF-8 name is not kept"
odd=$(printf 'odd\304\345\362.ptp')
cp "$H33_DATA/entry_basic.ptp" "$odd"
expect_status 0 out err "$H33HOST" convert "$odd" odd.h33 --temp-dir . --report odd.json
strict_utf8 odd.json
grep -q '"source":"odd���.ptp"' odd.json ||
    fail "a file name byte that is not UTF-8 is not U+FFFD"
echo "ok"
