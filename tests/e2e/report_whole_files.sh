#!/usr/bin/env bash
# Report files are written as carefully as the converted program: into a
# temporary file beside the target, renamed onto it only once whole; a
# report that would be (through links) the source, the program, the run
# log or another output of the run is refused before anything is written;
# a FIFO, device or folder as a report is refused at once; a failed or
# killed run leaves no partial report; concurrent runs to one report each
# leave one whole report.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf ./* ./.[!.]* 2>/dev/null || true
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
source_program="$H33_DATA/entry_basic.ptp"

# A JSON report that parses, a CSV whose every row has the header's
# fields, a page that ends as a page: a report of one run, whole.
whole_report() { # FILE
    node -e '
        const fs = require("fs"), name = process.argv[1];
        const text = new TextDecoder("utf-8", { fatal: true }).decode(fs.readFileSync(name));
        if (name.endsWith(".json")) { const r = JSON.parse(text); if (!Array.isArray(r.lines)) throw "no lines"; }
        if (name.endsWith(".csv")) {
            const rows = text.trimEnd().split("\n"), fields = rows[0].split(",").length;
            if (rows.length < 2) throw "no rows";
            rows.forEach((row, k) => { if (row.split(",").length !== fields) throw "row " + k; });
        }
        if (name.endsWith(".html") && !text.trimEnd().endsWith("</html>")) throw "the page is cut";
    ' "$1" || fail "$1 is not a whole report"
}

# The fault library can be preloaded only into a plain build, not under
# the sanitizers or valgrind.  ldd's output is taken whole: with pipefail,
# `ldd | grep -q` may fail when grep stops reading early.
fault_library="$H33_BIN/h33fault.so"
libraries=$(ldd "$H33HOST" 2>/dev/null || true)
fault_injection_works() {
    [ -f "$fault_library" ] && [ -z "${H33_MEMCHECK:-}" ] && [[ "$libraries" != *libasan* ]]
}

cp "$source_program" entry.ptp

# 1. Through links and by name, a report that is another file of the run is
#    refused before anything is written: by h33host up front (status 2)
#    and, for the MOM variable a post sets, by the plug-in (status 3, the
#    reason in mom_valtor_report_error), the program written all the same.
mkdir tmp
while IFS='|' read -r what link_to options; do
    rm -f out.up r.json m.tcl l.lst t.txt other.json
    ln -s "$link_to" r.json
    # shellcheck disable=SC2086
    expect_status 2 o.txt e.txt "$H33HOST" convert entry.ptp out.up --temp-dir tmp --report r.json $options
    grep -q 'is the same file as' e.txt || { cat e.txt; fail "$what: h33host did not name the clash"; }
    [ ! -e out.up ] || fail "$what: a program was written"
    [ -L r.json ] || fail "$what: the link was replaced"
    [ ! -e "$link_to" ] || [ "$link_to" = entry.ptp ] || fail "$what: $link_to was written"
done <<'TABLE'
the program|out.up|
the run log|tmp/n33.log|
the listing|l.lst|--listing l.lst
the transcript|t.txt|--transcript t.txt
the MOM dump|m.tcl|--mom-out m.tcl
another report|other.json|--report other.json
the source|entry.ptp|
TABLE
cmp -s entry.ptp "$source_program" || fail "the source was changed"

# A source named like a report, as a post may name its copy.
cp "$source_program" src.json
while IFS='|' read -r what name link_to; do
    rm -f out.up r.json m.tcl
    [ -z "$link_to" ] || ln -s "$link_to" "$name"
    expect_status 3 o.txt e.txt "$H33HOST" --mom-out m.tcl convert src.json out.up --temp-dir tmp \
        --set "valtor_report_file=$name"
    problem=$(LC_ALL=C mom_value m.tcl valtor_report_error | iconv -f CP1251 -t UTF-8)
    case $problem in
    *"не записан: это тот же файл, что и"*) ;;
    *) fail "$what: mom_valtor_report_error is [$problem]" ;;
    esac
    cmp -s src.json "$source_program" || fail "$what: the source was changed"
    grep -q '^%' out.up || fail "$what: the program is not the converted program"
    grep -q '"version"' out.up && fail "$what: the report went into the program" || true
done <<'TABLE'
the source by name|src.json|
the program through a link|r.json|out.up
the run log through a link|r.json|tmp/n33.log
TABLE

# 2. What cannot hold a report is refused at once, the run does not wait
#    for a reader of a FIFO (timeout only ends a run that would hang).
mkfifo fifo.json
mkdir folder.json
ln -s /dev/null device.json
while IFS='|' read -r what name; do
    rm -f out.up m.tcl
    status=0
    timeout 60 "$H33HOST" --mom-out m.tcl convert entry.ptp out.up --temp-dir tmp \
        --set "valtor_report_file=$name" >o.txt 2>e.txt || status=$?
    [ "$status" = 3 ] || { cat e.txt; fail "$what: status $status, not 3"; }
    problem=$(LC_ALL=C mom_value m.tcl valtor_report_error | iconv -f CP1251 -t UTF-8)
    case $problem in
    *"не записан: это не обычный файл"*) ;;
    *) fail "$what: mom_valtor_report_error is [$problem]" ;;
    esac
done <<'TABLE'
a FIFO|fifo.json
a folder|folder.json
a device behind a link|device.json
TABLE
ln -s fifo.json fifo-link.json
status=0
timeout 60 "$H33HOST" convert entry.ptp out.up --temp-dir tmp --report fifo-link.json >o.txt 2>e.txt || status=$?
[ "$status" = 3 ] || { cat e.txt; fail "a link to a FIFO: status $status, not 3"; }
rm -rf fifo.json fifo-link.json folder.json device.json

# 3. Texts that are no report name, as a post's CR LF line end or a
#    trailing space leaves them: refused, and the run fails.
for name in $'a.json\r' 'a.json '; do
    rm -f m.tcl
    expect_status 3 o.txt e.txt "$H33HOST" --mom-out m.tcl convert entry.ptp out.up --temp-dir tmp \
        --set "valtor_report_file=$name"
    grep -q 'формат не задан расширением' e.txt || { cat e.txt; fail "[$name]: no reason given"; }
done

# 4. A write that fails: the temporary file is gone, and so is the old
#    report behind the link, which stays a link; nothing half written.
#    With a long program too, whose lines go on filling the report
#    thread's queue many times over after the first write failed: the
#    conversion goes on and the run ends (within the time limit) as with
#    the short one.
rm -rf tmp; mkdir tmp
if fault_injection_works; then
    "$H33_BIN/h33gen" --blocks 50000 --seed 7 --out long.ptp
    for program in entry.ptp long.ptp; do
    for format in json csv html; do
        printf 'old report\n' >"target.$format"
        rm -f "r.$format"; ln -s "target.$format" "r.$format"
        status=0
        LD_PRELOAD="$fault_library" H33_FAULT="write:target.$format." timeout 120 \
            "$H33HOST" convert "$program" out.up --temp-dir tmp --report "r.$format" >o.txt 2>e.txt || status=$?
        [ "$status" = 3 ] || { cat e.txt; fail "$program, failed $format write: status $status, not 3"; }
        grep -q "отчёт r.$format не записан: ошибка записи" e.txt || { cat e.txt; fail "$program, failed $format write: reason"; }
        [ -L "r.$format" ] || fail "$program, failed $format write: the link was removed"
        [ ! -e "target.$format" ] || fail "$program, failed $format write: the old report is still there"
        rm -f "r.$format"
    done
    done
    [ -z "$(ls -A | grep '\.tmp$' || true)" ] || fail "temporary files were left: $(ls -A | grep '\.tmp$')"
fi

# 5. Through a link the report goes to the link's target and the link
#    stays.
rm -f out.up r.json target.json
printf 'old report\n' >target.json
ln -s target.json r.json
expect_status 0 o.txt e.txt "$H33HOST" convert entry.ptp out.up --temp-dir tmp --report r.json
[ -L r.json ] || fail "the link was replaced by the report"
whole_report target.json

# 6. A run killed while it writes its report (the fault library kills it
#    at its third write to a file whose path holds the report's name)
#    leaves nothing at the report's name, and the part it wrote only under
#    the hidden name of its temporary file.
if fault_injection_works; then
    "$H33_BIN/h33gen" --blocks 50000 --seed 7 --out program.ptp
    rm -f big.csv .big.csv.*.tmp
    status=0
    LD_PRELOAD="$fault_library" H33_FAULT="kill:big.csv:2" \
        "$H33HOST" convert program.ptp big.up --temp-dir tmp --report big.csv >/dev/null 2>&1 || status=$?
    [ "$status" = 137 ] || fail "the run was not killed at its report (status $status)"
    [ ! -e big.csv ] || fail "a killed run left a report at its name"
    partial=$(ls -A | grep '^\.big\.csv\..*\.tmp$' || true)
    [ -n "$partial" ] && [ -s "$partial" ] || fail "the run was not killed in the middle of its report"
    rm -f .big.csv.*.tmp .big.up.*.tmp
fi

# 7. Concurrent runs to one report path: each run renames a whole report
#    of its own onto the name, so whatever is there is whole.  Each run
#    converts a program of its own, of its own length, so that reports
#    written over one another could not pass for one.
rm -f shared.json shared.csv shared.html
pids=()
for k in 1 2 3 4 5 6 7 8; do
    mkdir -p "run$k"
    "$H33_BIN/h33gen" --blocks $((20000 + 5000 * k)) --seed "$k" --out "run$k/program.ptp"
    "$H33HOST" convert "run$k/program.ptp" "run$k/out.up" --temp-dir "run$k" \
        --report shared.json --report shared.csv --report shared.html >"run$k/o.txt" 2>&1 &
    pids+=($!)
done
for k in "${!pids[@]}"; do
    wait "${pids[$k]}" || fail "concurrent run $((k + 1)) failed: $(cat "run$((k + 1))/o.txt")"
done
for report in shared.json shared.csv shared.html; do
    whole_report "$report"
done
[ -z "$(ls -A | grep '\.tmp$' || true)" ] || fail "temporary files were left: $(ls -A | grep '\.tmp$')"
echo "ok"
