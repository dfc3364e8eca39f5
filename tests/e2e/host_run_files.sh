#!/usr/bin/env bash
# The files of one run meet each other: h33host refuses (status 2, naming
# both) any two of SOURCE, DEST, the run log, --listing, --transcript,
# --mom-out, --dialog and post's SCRIPT that are one file, by any name, and
# writes nothing then.  Its own file errors name the path and the reason.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- ./* 2>/dev/null || true
fail_show=(out.txt err.txt)
mkdir -p sub
cp "$H33_DATA/entry_basic.ptp" s.ptp
cp s.ptp pristine.ptp
ln -s s.ptp link.ptp
ln s.ptp hard.ptp

# case | h33host arguments (word-split) | the later file | the earlier file
while IFS='|' read -r name args later earlier; do
    case_name=$name
    rm -rf -- o.up n33.log l.txt t.txt m.tcl r.json
    read -r -a words <<<"$args"
    expect_status 2 out.txt err.txt "$H33HOST" "${words[@]}"
    grep -qF -- "$later is the same file as $earlier" err.txt || fail "the two paths are not named"
    cmp -s s.ptp pristine.ptp || fail "SOURCE changed"
    for written in o.up n33.log l.txt t.txt m.tcl r.json; do
        [ ! -e "$written" ] || fail "$written was written"
    done
    [ ! -s out.txt ] || fail "the run started"
done <<'TABLE'
transcript_is_source|--transcript s.ptp convert s.ptp o.up --temp-dir .|--transcript s.ptp|SOURCE s.ptp
listing_is_source|--listing s.ptp convert s.ptp o.up --temp-dir .|--listing s.ptp|SOURCE s.ptp
mom_out_is_source|--mom-out ./s.ptp convert s.ptp o.up --temp-dir .|--mom-out ./s.ptp|SOURCE s.ptp
listing_is_source_by_link|--listing link.ptp convert s.ptp o.up --temp-dir .|--listing link.ptp|SOURCE s.ptp
transcript_is_source_by_hard_link|convert s.ptp o.up --temp-dir . --transcript hard.ptp|--transcript hard.ptp|SOURCE s.ptp
dest_is_source|convert s.ptp sub/../s.ptp --temp-dir .|DEST sub/../s.ptp|SOURCE s.ptp
transcript_is_dest|--transcript o.up convert s.ptp o.up --temp-dir .|--transcript o.up|DEST o.up
listing_is_dest|--listing ./o.up convert s.ptp o.up --temp-dir .|--listing ./o.up|DEST o.up
mom_out_is_dest|--mom-out sub/../o.up convert s.ptp o.up --temp-dir .|--mom-out sub/../o.up|DEST o.up
dest_is_run_log|convert s.ptp n33.log --temp-dir .|the run log ./n33.log|DEST n33.log
listing_is_run_log|--listing n33.log convert s.ptp o.up --temp-dir sub/..|--listing n33.log|the run log sub/../n33.log
source_is_run_log|convert n33.log o.up --temp-dir .|the run log ./n33.log|SOURCE n33.log
listing_is_transcript|--listing l.txt --transcript ./l.txt convert s.ptp o.up --temp-dir .|--transcript ./l.txt|--listing l.txt
mom_out_is_listing_of_plugin|--listing m.tcl --mom-out m.tcl kesvan|--mom-out m.tcl|--listing m.tcl
transcript_is_dialog|--dialog s.ptp --transcript hard.ptp kesvan|--dialog s.ptp|--transcript hard.ptp
report_is_source|convert s.ptp o.up --temp-dir . --report link.ptp|--report link.ptp|SOURCE s.ptp
report_is_dest|convert s.ptp o.up --temp-dir . --report ./o.up|--report ./o.up|DEST o.up
two_reports_at_one_file|convert s.ptp o.up --temp-dir . --report r.json --report sub/../r.json|--report sub/../r.json|--report r.json
listing_is_report|--listing l.txt convert s.ptp o.up --temp-dir . --report l.txt|--listing l.txt|--report l.txt
TABLE

# The source as the run log exists only when a log is there: the case
# above had none, so make one and try again by another name.
case_name=source_is_existing_run_log
cp s.ptp n33.log
expect_status 2 out.txt err.txt "$H33HOST" convert ./n33.log o.up --temp-dir sub/..
grep -qF "the run log sub/../n33.log is the same file as SOURCE ./n33.log" err.txt || fail "not named"
rm -f n33.log

# Devices are no files of their own: /dev/null may take two outputs.
case_name=dev_null_twice
expect_status 0 out.txt err.txt "$H33HOST" --listing /dev/null --transcript /dev/null convert s.ptp o.up --temp-dir .
[ -s o.up ] || fail "no program"

# ---- h33host's own file errors: the path and the system's reason --------
# case | status | message | h33host arguments
while IFS='|' read -r name want message args; do
    case_name=$name
    read -r -a words <<<"$args"
    expect_status "$want" out.txt err.txt "$H33HOST" "${words[@]}"
    grep -qF -- "h33host: $message" err.txt || fail "no message [$message]"
done <<'TABLE'
missing_source|3|SOURCE missing.ptp: No such file or directory|convert missing.ptp o.up --temp-dir .
missing_dest_folder|3|DEST no/dir/o.up: its folder no/dir/: No such file or directory|convert s.ptp no/dir/o.up --temp-dir .
source_is_folder|3|SOURCE sub is not a regular file|convert sub o.up --temp-dir .
missing_temp_dir|2|the run log's folder no/dir (--temp-dir): No such file or directory|convert s.ptp o.up --temp-dir no/dir
temp_dir_is_file|2|the run log's folder s.ptp (--temp-dir) is not a folder|convert s.ptp o.up --temp-dir s.ptp
transcript_unwritable|2|cannot write --transcript no/dir/t.txt: No such file or directory|--transcript no/dir/t.txt convert s.ptp o.up --temp-dir .
listing_unwritable|2|cannot write --listing sub: Is a directory|--listing sub kesvan
mom_out_unwritable|2|cannot write --mom-out no/dir/m.tcl: No such file or directory|--mom-out no/dir/m.tcl convert s.ptp o.up --temp-dir .
TABLE
echo PASS
