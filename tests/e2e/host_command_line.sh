#!/usr/bin/env bash
# h33host's command-line conventions: --version, "--", host options after
# the command word, convert values checked against their ranges, DEST that
# is no file, and status lines kept off the terminal unless --verbose.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- * .[!.]* 2>/dev/null || true
fail_show=(out.txt err.txt)
source_file="$H33_DATA/entry_basic.ptp"

# ---- --version: the project's one version number --------------------------
case_name=version
want=$(sed -n 's/^project(h33 VERSION \([0-9.]*\) .*/\1/p' "$H33_SRC/CMakeLists.txt")
[ -n "$want" ] || fail "no project(VERSION) in CMakeLists.txt"
expect_status 0 out.txt err.txt "$H33HOST" --version
expect_line out.txt "h33host $want"

# ---- host options after the PLUGIN word and after convert's paths ---------
case_name=options_after_plugin
expect_status 0 out.txt err.txt "$H33HOST" "$H33_BIN/testplug.so" --set test_in=after --mom-out after.tcl
[ "$(mom_value after.tcl test_out)" = "got:after" ] || fail "--set after PLUGIN not applied"
case_name=options_after_convert
expect_status 0 out.txt err.txt "$H33HOST" convert "$source_file" late.up --temp-dir . --mom-out late.tcl \
    --set part_name=late
[ "$(mom_value late.tcl part_name)" = late ] || fail "--set after DEST not applied"

# ---- "--" ends the options --------------------------------------------------
case_name=double_dash
cp "$source_file" ./-a.ptp
expect_status 0 out.txt err.txt "$H33HOST" convert --temp-dir . -- -a.ptp dash.up
[ -s dash.up ] || fail "no program converted from -a.ptp"
expect_status 2 out.txt err.txt "$H33HOST" convert --temp-dir . -a.ptp dash2.up
grep -qF 'unknown option -a.ptp' err.txt || fail "without --, -a.ptp is an option"

# ---- convert values: plain decimal numbers within the menu's ranges -------
# option | value | status | (for 2) the range the message names
while IFS='|' read -r option value want range; do
    case_name="$option $value"
    rm -f value.up value.tcl
    expect_status "$want" out.txt err.txt "$H33HOST" convert --temp-dir . --mom-out value.tcl \
        "$option" "$value" "$source_file" value.up
    if [ "$want" = 2 ]; then
        grep -qF -- "bad value for $option: '$value' (expected " err.txt || fail "option and value not named"
        grep -qF -- "$range)" err.txt || fail "range [$range] not named"
        [ ! -e value.up ] && [ ! -e value.tcl ] || fail "something was written"
    fi
done <<'TABLE'
--reverse|1200|0|
--reverse|1.001|0|
--reverse|1|2|above 1, up to 1200
--reverse|1200.5|2|above 1, up to 1200
--max-feed|20|0|
--max-feed|2400|0|
--max-feed|-5|2|from 20 to 2400
--max-feed|19.99|2|from 20 to 2400
--max-feed|0x100|2|from 20 to 2400
--max-feed|inf|2|from 20 to 2400
--max-feed|nan|2|from 20 to 2400
--max-feed|1e3|2|from 20 to 2400
--max-feed| 900|2|from 20 to 2400
--max-feed|900.|0|
--acc|1|0|
--acc|2400|0|
--acc|0.5|2|from 1 to 2400
--acc|2401|2|from 1 to 2400
--centripetal|1200|0|
--centripetal|1|2|above 1, up to 1200
--arc-dist|0.16|0|
--arc-dist|9998|0|
--arc-dist|0.159|2|from 0.16 to 9998
--arc-dist|9998.01|2|from 0.16 to 9998
--seqno|0|0|
--seqno|5|0|
--seqno|6|2|from 0 to 5
--seqno|-1|2|from 0 to 5
--seqno|1.5|2|from 0 to 5
TABLE
# An accepted value reaches the converter as typed.
case_name=value_used
expect_status 0 out.txt err.txt "$H33HOST" convert --temp-dir . --mom-out used.tcl --max-feed 900.5 \
    --reverse 1.25 "$source_file" used.up
expect_line used.tcl 'set mom_valtor_param(0) 1.25'
expect_line used.tcl 'set mom_valtor_param(1) 900.5'

# ---- DEST that is no file ---------------------------------------------------
case_name=dest_dash
expect_status 2 out.txt err.txt "$H33HOST" convert --temp-dir . "$source_file" -
grep -qF "DEST '-' is refused" err.txt || fail "no clear refusal"
[ ! -e ./- ] || fail "a file named - was created"
case_name=dest_pipe
mkfifo pipe.up
expect_status 2 out.txt err.txt timeout 20 "$H33HOST" convert --temp-dir . "$source_file" pipe.up
grep -qF "DEST pipe.up is refused: it is a pipe" err.txt || fail "no clear refusal"

# ---- status lines: only with --verbose on the terminal, always in the transcript
mkdir -p home
export HOME="$PWD/home"
unset XDG_CONFIG_HOME
for verbose in "" --verbose; do
    case_name="status_lines ${verbose:-quiet}"
    expect_status 0 out.txt err.txt "$H33HOST" $verbose --env "UGII_CAM_POST_DIR=$H33_SRC/examples/" \
        --dialog "$H33_SRC/examples/dialog/accept.act" --transcript status.log kesvan
    grep -q '^\[status\] ' status.log || fail "the transcript lacks the status lines"
    if [ -n "$verbose" ]; then
        grep -q '^\[status\] ' err.txt || fail "--verbose does not show the status lines"
    else
        ! grep -q '^\[status\] ' err.txt || fail "status lines shown without --verbose"
    fi
done
echo PASS
