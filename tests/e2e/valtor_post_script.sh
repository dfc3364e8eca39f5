#!/usr/bin/env bash
# The example post script examples/post/post_end.tcl: options dialog (when
# installed), then valtor on a temporary copy, then the results read back.
set -euo pipefail
source "$(dirname "$0")/lib/tcl_post.bash"
rm -rf config lonely ./*.up n33.log
export XDG_CONFIG_HOME="$H33_WORK/config" # kesvan's settings store stays here
script="$H33_SRC/examples/post/post_end.tcl"
sample="$H33_SRC/examples/sample.ptp"

# What 'h33host convert' makes of the sample with the post's settings.
"$H33HOST" convert --temp-dir . "$sample" reference.up >/dev/null 2>&1 || fail "reference conversion"

# 1. No post directory, and no kesvan.dlg beside the script or above it:
# kesvan declines, the post's own values stand.
rm -rf noform && mkdir -p noform/post && cp "$script" noform/post/
"$H33HOST" --env UGII_TEMP_DIR="$H33_WORK" post noform/post/post_end.tcl "$sample" "$H33_WORK/plain.up" \
    >out1.txt 2>err1.txt || { cat out1.txt err1.txt; fail "run 1: status $?"; }
cmp -s plain.up reference.up || fail "run 1: program differs from h33host convert"
grep -qx 'valtor_error = 0' out1.txt || fail "run 1: valtor_error"
grep -Eq '^valtor_time  = [0-9]+ s \(with 0.33 s a block: [0-9]+ s\)$' out1.txt || fail "run 1: time"
grep -qx 'SUMX = 11 mm, SUMY = 11 mm, SUMZ = 11 mm' out1.txt || { cat out1.txt; fail "run 1: sums"; }
grep -q 'UGII_CAM_POST_DIR не определена' err1.txt || fail "run 1: kesvan's message"
[ -s n33.log ] || fail "run 1: no run log"

# 1b. The script where it is shipped, no post directory given: the folder
# with kesvan.dlg above it is taken and named, no error box; the dialog,
# unanswered, is cancelled and the script says that the values stand.
"$H33HOST" --env UGII_TEMP_DIR="$H33_WORK" post "$script" "$sample" "$H33_WORK/shipped.up" \
    </dev/null >out1b.txt 2>err1b.txt || { cat out1b.txt err1b.txt; fail "run 1b: status $?"; }
expect_line out1b.txt "UGII_CAM_POST_DIR is not set: the post directory is $H33_SRC/examples/, which holds kesvan.dlg"
expect_line out1b.txt "kesvan's dialog was cancelled: the post's own option values stand"
! grep -q 'Ошибка\|DLL terminated' err1b.txt || { cat err1b.txt; fail "run 1b: an error box"; }
cmp -s shipped.up reference.up || fail "run 1b: program differs from h33host convert"

# 2. With the template: the dialog chooses valtor and a lower highest feed,
# which reaches the conversion.
printf 'select OPTION_DRIVE 1\nset FEED_MAX 900\nok\n' >choose.txt
"$H33HOST" --env UGII_TEMP_DIR="$H33_WORK" --env UGII_CAM_POST_DIR="$H33_SRC/examples/" \
    --dialog choose.txt post "$script" "$sample" "$H33_WORK/dialog.up" \
    >out2.txt 2>err2.txt || { cat out2.txt err2.txt; fail "run 2: status $?"; }
grep -q '^kesvan: UF_UI_OK, method VALTOR' out2.txt || { cat out2.txt; fail "run 2: dialog"; }
grep -q 'холостого хода (мм/мин)= 900 ' out2.txt || { cat out2.txt; fail "run 2: FEED_MAX of the dialog"; }
grep -qx 'N004G01Z2000F0690' dialog.up || { head dialog.up; fail "run 2: feed limited to 900"; }

# 3. A conversion that fails ends the script with an error.
set +e
"$H33HOST" --env UGII_TEMP_DIR="$H33_WORK" post "$script" "$sample" "$H33_WORK/no/dir/x.up" \
    >out3.txt 2>err3.txt
status=$?
set -e
[ "$status" = 1 ] || fail "run 3: status $status (want 1)"
grep -qx 'valtor_error = -2' out3.txt || { cat out3.txt; fail "run 3: valtor_error"; }
grep -q 'must not be used' err3.txt || fail "run 3: script error"

# 4. Counted errors (a short arc braked to a standstill) end the script
# with an error that names the count; the program is written, and the
# report the environment asks for too.
set +e
VALTOR_REPORT_FILE="$H33_WORK/refused.json" "$H33HOST" --env UGII_TEMP_DIR="$H33_WORK" \
    post "$script" "$H33_DATA/report_reasons.ptp" "$H33_WORK/refused.up" >out5.txt 2>err5.txt
status=$?
set -e
[ "$status" = 1 ] || { cat out5.txt err5.txt; fail "run 4: status $status (want 1)"; }
grep -qx 'valtor_error = 0' out5.txt || fail "run 4: valtor_error"
grep -qx 'valtor_error_count = 2' out5.txt || { cat out5.txt; fail "run 4: valtor_error_count"; }
# The post's own one-line message, no Tcl trace.
expect_line err5.txt "h33host: post script $script stopped: valtor counted 2 error(s), listed above: $H33_WORK/refused.up must not be used"
[ "$(grep -c '^h33host: ' err5.txt)" = 1 ] && ! grep -q 'while executing' err5.txt ||
    { cat err5.txt; fail "run 4: a trace after the message"; }
grep -qx "report: $H33_WORK/refused.json" out5.txt || fail "run 4: report"
grep -q '"error_count":2' refused.json || fail "run 4: the report's count"
[ -s refused.up ] || fail "run 4: the program is still written"

# 4b. A fault in a script (not a stop of its own) keeps Tcl's trace.
printf 'set x 1\nno_such_command $x\n' >fault.tcl
set +e
"$H33HOST" post fault.tcl >out6.txt 2>err6.txt
status=$?
set -e
[ "$status" = 1 ] || fail "run 4b: status $status (want 1)"
grep -q '^h33host: post script fault.tcl failed:' err6.txt && grep -q 'while executing' err6.txt ||
    { cat err6.txt; fail "run 4b: no trace"; }

# 5. A host without kesvan beside it: the script goes on without it.
mkdir lonely
cp "$H33HOST" "$H33_BIN"/libufun.* "$H33_BIN"/libugopenint.* "$H33_BIN"/valtor.* lonely/
lonely/h33host --env UGII_TEMP_DIR="$H33_WORK" post "$script" "$sample" "$H33_WORK/lonely.up" \
    >out4.txt 2>err4.txt || { cat out4.txt err4.txt; fail "run 5: status $?"; }
grep -q '^kesvan not called' out4.txt || fail "run 5: kesvan's absence"
cmp -s lonely.up reference.up || fail "run 5: program"
echo "ok"
