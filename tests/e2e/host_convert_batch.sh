#!/usr/bin/env bash
# h33host convert --out-dir DIR SOURCE...: every SOURCE converted into
# DIR/<name>.h33 byte for byte as a single run converts it, in parallel or
# not, its reports beside it, a table on standard output and in
# DIR/index.html, the worst exit status, a failing SOURCE not stopping the
# others, each run log kept whole, and the refusals before any run.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- * .[!.]* 2>/dev/null || true
fail_show=(out.txt err.txt)

mkdir programs logs
cp "$H33_DATA/entry_basic.ptp" programs/basic.ptp
# 25 moves of 0.01 mm and a stop cannot be braked at 1 mm/s^2: 2 errors.
cp "$H33_DATA/entry_brake_errors.ptp" programs/brake.ptp
cp "$H33_DATA/convert_corners.ptp" programs/corners.ptp
printf 'hello world\nthis is not a program\n' >programs/text.txt
settings=(--acc 1 --max-feed 1500 --seqno 1 --temp-dir logs)
sources=(programs/basic.ptp programs/brake.ptp programs/missing.ptp programs/corners.ptp
         programs/text.txt)

# ---- single runs: what each program must come out as ----------------------
mkdir single
for name in basic brake corners; do
    capture single/out.txt single/err.txt "$H33HOST" convert "programs/$name.ptp" "single/$name.h33" \
        "${settings[@]}"
    echo "$status" >"single/$name.status"
done
[ "$(cat single/brake.status)" = 1 ] && [ "$(cat single/basic.status)" = 0 ] ||
    fail "the fixtures no longer give the statuses this test is built on"
rm -f logs/n33.log

# ---- the batch, four at a time and one at a time ----------------------------
for jobs in 4 1; do
    case_name="-j $jobs"
    rm -rf out logs/n33.log
    expect_status 3 out.txt err.txt "$H33HOST" convert --out-dir out -j "$jobs" \
        --report-format json,csv,html "${settings[@]}" "${sources[@]}"
    for name in basic brake corners; do
        cmp -s "single/$name.h33" "out/$name.h33" || fail "out/$name.h33 differs from a single run"
        for format in json csv html; do
            [ -s "out/$name.$format" ] || fail "no out/$name.$format"
        done
    done
    grep -q '"error_count": *2' out/brake.json || fail "the brake report does not count 2 errors"
    # A text without an NC block is all header lines, copied as they stand.
    cmp -s programs/text.txt out/text.h33 || fail "the text file was not converted as it stands"
    # The table: each program in the order given, its blocks (counted a
    # second way, from the converted program), errors and status.
    blocks() { grep -cE '^[[:blank:]]*[A-Z][0-9+.-]' "$1" || true; }
    expect_line out.txt "$(printf '%-20s %10s %8s %10s  %s' program blocks errors 'time (s)' status)"
    grep -qE "^programs/basic.ptp +$(blocks out/basic.h33) +0 +[0-9]+  ok\$" out.txt || fail "basic row"
    grep -qE "^programs/brake.ptp +$(blocks out/brake.h33) +2 +[0-9]+  errors\$" out.txt || fail "brake row"
    grep -qE '^programs/missing.ptp +- +- +-  failed$' out.txt || fail "missing row"
    grep -qE '^programs/text.txt +0 +0 +[0-9]+  ok$' out.txt || fail "text row"
    [ "$(grep -c '^programs/' out.txt)" = 5 ] || fail "not one row per program"
    [ "$(sed -n 2p out.txt | cut -d' ' -f1)" = programs/basic.ptp ] &&
        [ "$(sed -n 6p out.txt | cut -d' ' -f1)" = programs/text.txt ] || fail "rows not in the order given"
    grep -qF 'h33host: programs/missing.ptp: SOURCE programs/missing.ptp: No such file or directory' err.txt ||
        fail "the failed program's reason"
    grep -qF 'h33host: programs/text.txt: warning: SOURCE programs/text.txt holds no NC block' err.txt ||
        fail "the not-a-program warning"
    grep -qF 'h33host: converted 5 program(s) into out: 1 with counted errors, 1 failed or refused' err.txt ||
        fail "the batch's summary line"
    ! grep -q 'Контр.суммы' err.txt || fail "the runs' boxes reached the batch's output"
    # index.html: a row per program, every link to a file that is there.
    [ "$(grep -c '^<tr><td>' out/index.html)" = 5 ] || fail "index.html: not one row per program"
    grep -qF '<tr><td>programs/brake.ptp</td><td class="n">'"$(blocks out/brake.h33)"'</td><td class="n">2</td>' \
        out/index.html || fail "index.html: the brake row"
    for link in $(grep -o 'href="[^"]*"' out/index.html | sed 's/href="\(.*\)"/\1/'); do
        [ -f "out/$link" ] || fail "index.html links the missing out/$link"
    done
    grep -qF 'href="brake.html"' out/index.html && grep -qF 'href="missing.html"' out/index.html ||
        fail "index.html does not link the reports"
    # Each run log whole in the one run log, no run's folder left behind.
    [ "$(grep -c 'File name (dest)' logs/n33.log)" -ge 4 ] || fail "run logs missing from n33.log"
    [ -z "$(ls logs | grep -v '^n33.log$' || true)" ] || fail "a run's folder was left in logs/"
    cp -r out "out-$jobs"
done
case_name=
for name in basic brake corners text; do
    cmp -s "out-4/$name.h33" "out-1/$name.h33" || fail "$name.h33 depends on -j"
done

# ---- refused before any run: nothing is written -----------------------------
mkdir sub && cp programs/basic.ptp sub/basic.ptp && cp programs/basic.ptp sub/index.ptp
while IFS='|' read -r words message; do
    case_name="$words"
    rm -rf refused
    read -r -a argv <<<"$words"
    expect_status 2 out.txt err.txt "$H33HOST" convert "${argv[@]}"
    grep -qF "h33host: $message" err.txt || fail "the reason"
    [ ! -e refused ] || [ -z "$(ls -A refused)" ] || fail "something was written"
done <<'TABLE'
--out-dir refused programs/basic.ptp sub/basic.ptp|SOURCE sub/basic.ptp and SOURCE programs/basic.ptp would both be converted into refused/basic.h33; nothing was run or written
--out-dir refused --report-format csv,html programs/basic.ptp sub/index.ptp|SOURCE sub/index.ptp's HTML report would be refused/index.html, the table of the batch; nothing was run or written
--out-dir refused --report-format json,pdf programs/basic.ptp|bad value for --report-format: 'json,pdf'
--out-dir refused --report x.json programs/basic.ptp|--report (use --report-format) names the file of one run
--out-dir refused -j 0 programs/basic.ptp|bad value for -j: '0'
--out-dir refused|convert --out-dir DIR needs one SOURCE or more
-j 2 programs/basic.ptp refused.h33|-j is an option of convert --out-dir DIR SOURCE...
TABLE
echo ok
