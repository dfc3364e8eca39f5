#!/usr/bin/env bash
# The listing file keeps the plug-in's Windows-1251 bytes; standard output
# shows them as UTF-8, or raw with --raw.  The transcript follows --raw too.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
"$H33HOST" --set test_in=x --listing listing.txt --transcript transcript.txt \
    "$H33_BIN/testplug.so" >stdout.txt 2>stderr.txt
raw=$(printf 'Вызов 1: got:x\n' | iconv -f UTF-8 -t CP1251 | od -An -tx1)
[ "$(od -An -tx1 listing.txt)" = "$raw" ] || { od -c listing.txt; fail "listing bytes differ"; }
[ "$(cat stdout.txt)" = "Вызов 1: got:x" ] || { cat stdout.txt; fail "printed listing"; }
grep -qx '\[uc1601 1\] Тест завершён' transcript.txt || { cat transcript.txt; fail "transcript"; }
cmp -s stderr.txt transcript.txt || fail "transcript file differs from stderr"

"$H33HOST" --raw --set test_in=x "$H33_BIN/testplug.so" >raw_stdout.txt 2>raw_stderr.txt
cmp -s raw_stdout.txt listing.txt || fail "--raw output is not the raw listing"
[ "$(od -An -tx1 raw_stderr.txt)" = "$(printf '[uc1601 1] Тест завершён\n' | iconv -f UTF-8 -t CP1251 | od -An -tx1)" ] ||
    { od -c raw_stderr.txt; fail "--raw transcript"; }
echo PASS
