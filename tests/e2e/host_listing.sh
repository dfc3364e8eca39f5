#!/usr/bin/env bash
# The listing file keeps the plug-in's Windows-1251 bytes; standard output
# shows them as UTF-8, or raw with --raw.  The transcript follows --raw too.
set -euo pipefail
mkdir -p "$H33_WORK"
cd "$H33_WORK"
"$H33HOST" --set test_in=x --listing listing.txt --transcript transcript.txt \
    "$H33_BIN/testplug.so" >stdout.txt 2>stderr.txt
raw=$(printf 'Вызов 1: got:x\n' | iconv -f UTF-8 -t CP1251 | od -An -tx1)
[ "$(od -An -tx1 listing.txt)" = "$raw" ] || { echo "listing bytes differ"; od -c listing.txt; exit 1; }
[ "$(cat stdout.txt)" = "Вызов 1: got:x" ] || { echo "printed listing:"; cat stdout.txt; exit 1; }
grep -qx '\[uc1601 1\] Тест завершён' transcript.txt || { cat transcript.txt; exit 1; }
cmp -s stderr.txt transcript.txt || { echo "transcript file differs from stderr"; exit 1; }

"$H33HOST" --raw --set test_in=x "$H33_BIN/testplug.so" >raw_stdout.txt 2>raw_stderr.txt
cmp -s raw_stdout.txt listing.txt || { echo "--raw output is not the raw listing"; exit 1; }
[ "$(od -An -tx1 raw_stderr.txt)" = "$(printf '[uc1601 1] Тест завершён\n' | iconv -f UTF-8 -t CP1251 | od -An -tx1)" ] ||
    { echo "--raw transcript"; od -c raw_stderr.txt; exit 1; }
echo PASS
