#!/usr/bin/env bash
# What 'h33host convert' says around the run: refusals before it (in
# English, exit 2, nothing written), a misspelt command word and an extra
# argument named, the summary line at the end (left out by --quiet), the
# warning on a source that holds no NC block, and the usage text's ranges
# and defaults as the options take them.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- * .[!.]* 2>/dev/null || true
fail_show=(out.txt err.txt)
basic="$H33_DATA/entry_basic.ptp"

# ---- refused before the run ---------------------------------------------------
mkfifo a_fifo
mkdir a_folder
while IFS='|' read -r words message; do
    case_name="$words"
    rm -f dest.h33 r.json r.txt
    read -r -a argv <<<"$words"
    expect_status 2 out.txt err.txt "$H33HOST" "${argv[@]}"
    grep -qF "h33host: $message" err.txt || fail "the reason"
    [ ! -e dest.h33 ] && [ ! -e r.json ] && [ ! -e r.txt ] || fail "something was written"
    [ ! -e n33.log ] || fail "the run log was written"
done <<TABLE
convert --temp-dir . $basic dest.h33 --report r.json --report r.txt|--report r.txt is refused: its extension names no report format (.json, .csv, .html); nothing was run or written
convert --temp-dir . $basic dest.h33 --report no/such/r.json|--report no/such/r.json is refused: its folder no/such/ does not exist; nothing was run or written
convert --temp-dir . $basic dest.h33 --report $basic/r.json|--report $basic/r.json is refused: its folder $basic/ is not a folder; nothing was run or written
convert --temp-dir . - dest.h33|SOURCE '-' is refused: the program is read from a file
convert --temp-dir . a_fifo dest.h33|SOURCE a_fifo is refused: it is a pipe; the program is read from a file
conver $basic dest.h33|conver is not a command (did you mean convert?); a PLUGIN takes no argument such as $basic
covnert --temp-dir . $basic dest.h33|covnert is not a command (did you mean convert?)
pots script.tcl|pots is not a command (did you mean post?)
setings show|setings is not a command (did you mean settings?)
convert --temp-dir . $basic dest.h33 extra.h33|unexpected argument extra.h33: convert takes SOURCE and DEST
convert --temp-dir . $basic|convert needs SOURCE and DEST
TABLE
case_name=
# A FIFO as SOURCE is refused at once, with no reader or writer at its
# other end (the run would otherwise wait).
expect_status 2 out.txt err.txt timeout 20 "$H33HOST" convert --temp-dir . a_fifo dest.h33
# A plug-in path followed by a word is no misspelt command.
expect_status 2 out.txt err.txt "$H33HOST" ./conver x
expect_line err.txt "h33host: unexpected argument after PLUGIN: x"

# ---- the summary line ---------------------------------------------------------
# entry_basic converts into 8 blocks (N001 to N008, counted by hand) in the
# 3 s of the listing's time line.
case_name=summary
expect_status 0 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 --report r.json
grep -qE '^ +3 \(сек \)' out.txt || fail "the listing's time is no longer 3 s"
[ "$(tail -n 1 err.txt)" = "h33host: wrote dest.h33, the report r.json: 8 block(s), 0 counted error(s), machining time 3 s" ] ||
    fail "last line: $(tail -n 1 err.txt)"
case_name=summary_quiet
expect_status 0 out.txt err.txt "$H33HOST" convert --quiet --temp-dir . "$basic" dest.h33
! grep -q '^h33host:' err.txt || fail "--quiet still prints h33host's lines"
case_name=summary_errors
expect_status 1 out.txt err.txt "$H33HOST" convert --acc 1 --temp-dir . "$H33_DATA/entry_brake_errors.ptp" dest.h33
grep -qE '^h33host: wrote dest.h33: [0-9]+ block\(s\), 2 counted error\(s\) \(--report FILE.html shows where\), machining time [0-9]+ s$' \
    <(tail -n 1 err.txt) || fail "last line: $(tail -n 1 err.txt)"
expect_status 1 out.txt err.txt "$H33HOST" convert --quiet --acc 1 --temp-dir . "$H33_DATA/entry_brake_errors.ptp" dest.h33
expect_line err.txt "h33host: 2 error(s) counted: the converted program must not be used" "--quiet keeps the error line"
! grep -q 'h33host: wrote' err.txt || fail "--quiet printed the summary"
case_name=summary_failed
expect_status 3 out.txt err.txt "$H33HOST" convert --temp-dir . missing.ptp dest.h33
! grep -q 'h33host: wrote' err.txt || fail "a failed run has a summary"

# ---- a source that holds no NC block -----------------------------------------
printf 'hello world\nthis is not a program\n' >text.ptp
: >empty.ptp
# 3000 bytes of a fixed pseudo-random sequence (no NUL, no Ctrl-Z, which
# refuses a source before it is read, no byte that is a line's first letter
# followed by a digit, checked below a second way).
awk 'BEGIN { srand(20261226); for (i = 0; i < 3000; i++) { c = 1 + int(rand() * 255); printf "%c", c == 26 ? 27 : c } }' >random.ptp
[ "$(wc -c <random.ptp)" -ge 3000 ] || fail "the random fixture is short"
! LC_ALL=C grep -qaE '^[[:blank:]]*[A-Z][0-9+.-]' random.ptp || fail "the random fixture holds a block"
# The exit status stays the conversion's: the random bytes hold a "%"
# and lines the converter refuses, counted errors.
for case in text:0 empty:0 random:1; do
    name=${case%:*}
    case_name="no block: $name"
    expect_status "${case#*:}" out.txt err.txt "$H33HOST" convert --temp-dir . "$name.ptp" "$name.h33" \
        --report "$name.json"
    expect_line err.txt "h33host: warning: SOURCE $name.ptp holds no NC block (no line starts with an address word such as N10 or G01): is it an NC program?"
    grep -qF '"no_nc_block":true,' "$name.json" || fail "the report does not say so"
    [ "$name" = random ] || grep -qF ': 0 block(s), 0 counted' err.txt || fail "the summary's count"
done
case_name="a program"
expect_status 0 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 --report r.json
! grep -q 'warning' err.txt || fail "a program was warned about"
! grep -q 'no_nc_block' r.json || fail "the report of a program says it has no block"

# ---- the usage text's ranges and defaults are what the options take ----------
# "  --acc V                  from 1 to 2400 (50)": each bound accepted or
# refused as its words say, a step beyond refused, the default the value
# valtor_param gets without the option.
case_name=usage
"$H33HOST" --help >help.txt
index=0
while read -r option words low high default; do
    case_name="usage $option"
    expect_status 2 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 "$option" "$high.01"
    expect_status 0 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 "$option" "$high"
    if [ "$words" = from ]; then
        expect_status 0 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 "$option" "$low"
        below=$(awk -v v="$low" 'BEGIN { printf "%.3f", v - 0.001 }')
        expect_status 2 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 "$option" "$below"
    else
        expect_status 2 out.txt err.txt "$H33HOST" convert --temp-dir . "$basic" dest.h33 "$option" "$low"
    fi
    grep -qF -- "$option: '$low'" err.txt || [ "$words" = from ] || fail "the refusal names no value"
    expect_status 0 out.txt err.txt "$H33HOST" --mom-out mom.tcl convert --temp-dir . "$basic" dest.h33
    got=$(sed -n "s/^set mom_valtor_param($index) //p" mom.tcl)
    awk -v a="$got" -v b="$default" 'BEGIN { exit !(a + 0 == b + 0) }' || fail "default $got, usage says $default"
    index=$((index + 1))
done < <(sed -nE 's/^  (--[a-z-]+) V +(from|above) ([0-9.]+),? (to|up to) ([0-9.]+) \(([0-9.]+)\)$/\1 \2 \3 \5 \6/p' help.txt)
[ "$index" = 5 ] || fail "the usage text lists $index doubles of mom_valtor_param, not 5"
echo ok
