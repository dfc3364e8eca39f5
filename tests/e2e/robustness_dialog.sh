#!/usr/bin/env bash
# Bad templates, template paths, MOM texts and stored settings of the
# options dialog `kesvan`, run through h33host: each case ends in the
# documented result, never in a crash or a template read from a cut path.
# The table of cases is docs/robustness.md.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- config post templates ./*.txt ./*.tcl
data="$H33_DATA/robustness"
export XDG_CONFIG_HOME="$H33_WORK/config"
key="$XDG_CONFIG_HOME/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"
mkdir -p post templates
cp "$H33_SRC/examples/kesvan.dlg" post/kesvan.dlg
printf 'ok\n' > ok.act

fail_show=(err.txt)

# kesvan NAME [host options...]: one call of the dialog with the post
# directory post/, the transcript in err.txt and the MOM variables in
# mom.tcl; the plug-in must return normally (status 0).
kesvan() {
    case_name=$1
    shift
    set +e
    "$H33HOST" --raw --env "UGII_CAM_POST_DIR=$H33_WORK/post/" --mom-out mom.tcl "$@" kesvan \
        >out.txt 2>err.txt </dev/null
    local status=$?
    set -e
    [ "$status" = 0 ] || fail "exit status $status"
    grep -q "AddressSanitizer\|runtime error" err.txt && fail "sanitizer report" || true
}

expect_button() { # case_button text
    grep -q "^set mom_case_button {$1}$" mom.tcl || fail "case_button is not $1: $(grep case_button mom.tcl || true)"
}

expect_item() { # item-line pattern of the "show" transcript
    grep -q -- "^\[dialog\] $1" err.txt || fail "the dialog does not show '$1'"
}

# ---- templates ------------------------------------------------------------

kesvan template_good --dialog "$data/show.act"
expect_button UF_UI_CANCEL
expect_item 'FEED_MAX real in=VALTOR value=1200 '

kesvan template_missing --set "mode_load_dir_dlg=$H33_WORK/templates/none.dlg" --dialog "$data/show.act"
expect_button UF_UI_ERROR_LOAD_DLG
grep -q "none.dlg: cannot read" err.txt || fail "the missing template is not named"

: > templates/empty.dlg
kesvan template_empty --set "mode_load_dir_dlg=$H33_WORK/templates/empty.dlg" --dialog "$data/show.act"
expect_button UF_UI_ERROR_LOAD_DLG
grep -q "empty.dlg: .*no items" err.txt || fail "the empty template is not reported"

kesvan template_malformed --set "mode_load_dir_dlg=$data/malformed.dlg" --dialog "$data/show.act"
expect_button UF_UI_ERROR_LOAD_DLG
grep -q 'line 1: bad value "abc" for "value"' err.txt || fail "the malformed line is not named"

kesvan template_directory --set "mode_load_dir_dlg=$H33_WORK/templates" --dialog "$data/show.act"
expect_button UF_UI_ERROR_LOAD_DLG

# ---- template paths longer than their buffer (255 characters) ----------------
# A good template waits at the path cut to 255 characters: a cut path would
# open it, a refused path does not.
prefix="$H33_WORK/templates/"
name_length=$((255 - ${#prefix}))
cut_name=$(head -c "$name_length" /dev/zero | tr '\0' k)
cp post/kesvan.dlg "$prefix$cut_name"
long_path="$prefix${cut_name}x.dlg"
kesvan template_path_too_long --set "mode_load_dir_dlg=$long_path" --dialog "$data/show.act"
expect_button UF_UI_ERROR_LOAD_DLG
grep -q '^\[dialog\] FEED_MAX' err.txt && fail "a dialog was opened from the cut path" || true
kesvan template_path_fits --set "mode_load_dir_dlg=$prefix$cut_name" --dialog "$data/show.act"
expect_button UF_UI_CANCEL

# The post directory and "kesvan.dlg" together longer than the buffer.
long_dir="$H33_WORK/$(head -c 240 /dev/zero | tr '\0' d)/"
mkdir -p "$long_dir"
cp post/kesvan.dlg "$long_dir/kesvan.dlg"
set +e
"$H33HOST" --raw --env "UGII_CAM_POST_DIR=$long_dir" --mom-out mom.tcl --dialog "$data/show.act" kesvan \
    >out.txt 2>err.txt </dev/null
status=$?
set -e
case_name=post_dir_too_long
[ "$status" = 0 ] || fail "exit status $status"
expect_button UF_UI_ERROR_LOAD_DLG

# ---- MOM texts of 100 kB -------------------------------------------------------
big=$(head -c 100000 /dev/zero | tr '\0' a)
big_number=$(head -c 100000 /dev/zero | tr '\0' 9)
kesvan big_mom_texts --set "case_machine=$big" --set "case_method=$big" \
    --set "kin_min_arc_radius=$big_number" --set "valtor_seqno=$big_number" \
    --set "sys_rewind_stop_code=$big" --dialog "$data/show.act"
expect_button UF_UI_CANCEL
expect_item 'MACHINE option value=5 '
kesvan big_mom_path --set "mode_load_dir_dlg=$H33_WORK/$big" --dialog "$data/show.act"
expect_button UF_UI_ERROR_LOAD_DLG

# ---- stored settings -----------------------------------------------------------
# store_value NAME BYTES (printf format): after an accepted dialog has
# written a complete set, one value is replaced by hand.
store_value() {
    rm -rf "$XDG_CONFIG_HOME"
    kesvan store_setup --dialog ok.act
    [ -f "$key/VALTOR" ] || fail "the accepted dialog stored nothing"
    printf "$2" > "$key/$1"
}

# A value that cannot be read: the defaults are shown and the key removed.
expect_defaults_and_key_removed() {
    expect_item 'FEED_MAX real in=VALTOR value=1200 '
    expect_item 'MACHINE option value=5 '
    [ ! -e "$key" ] || fail "the unreadable settings were not removed"
}

store_value VALTOR '100.00 1500.00 50.00\000'
kesvan stored_good --dialog "$data/show.act"
expect_item 'FEED_MAX real in=VALTOR value=1500 '

store_value VALTOR ''
kesvan stored_empty --dialog "$data/show.act"
expect_defaults_and_key_removed

store_value VALTOR '\000'
kesvan stored_empty_text --dialog "$data/show.act"
expect_defaults_and_key_removed

store_value VALTOR 'abc\000'
kesvan stored_abc --dialog "$data/show.act"
expect_defaults_and_key_removed

store_value VALTOR "100.00 1500.00 $(head -c 290 /dev/zero | tr '\0' 5)\\000"
[ "$(wc -c < "$key/VALTOR")" -ge 300 ] || fail "fixture: the value is not 300 bytes"
kesvan stored_300_bytes --dialog "$data/show.act"
expect_defaults_and_key_removed

store_value ID "$(seq -s ' ' 1 30)\\000"
kesvan stored_30_numbers_id --dialog "$data/show.act"
expect_item 'OPTION_DRIVE option value=1 '
expect_item 'MACHINE option value=2 '

store_value VALTOR "$(seq -s ' ' 1 30)\\000"
kesvan stored_30_numbers_valtor --dialog "$data/show.act"
expect_item 'SPEED_LIMIT real in=VALTOR value=1 '
expect_item 'FEED_MAX real in=VALTOR value=2 '
expect_item 'ACCEL real in=VALTOR value=3 '

store_value ID '0 99\000'
kesvan stored_machine_out_of_range --dialog "$data/show.act"
expect_item 'MACHINE option value=5 '

store_value PARAM "$(seq -s ' ' 1 30)\\000"
kesvan stored_30_numbers_param --dialog "$data/show.act"
expect_button UF_UI_CANCEL

# ---- action files with a line longer than 64 KiB ------------------------------
# h33host DIALOG_FILE: exit status 2 and h33host's message naming the file
# and the line, without growing.  The run must end by itself; the time
# limit only stops one that does not (no working run comes near it, on a
# loaded machine or in the sanitizer build either).
# The sanitizer build reserves its shadow memory up front (valgrind too)
# and cannot run under a memory limit; there the time limit alone bounds
# the run.
memory_limit=1000000
address_space_limit_works || memory_limit=unlimited
expect_long_action_line() {
    case_name=$1
    set +e
    (ulimit -v "$memory_limit"; timeout 120 "$H33HOST" --raw --env "UGII_CAM_POST_DIR=$H33_WORK/post/" \
        --mom-out mom.tcl --dialog "$2" kesvan >out.txt 2>err.txt </dev/null)
    local status=$?
    set -e
    [ "$status" = 2 ] || fail "exit status $status, expected 2"
    grep -qxF "h33host: --dialog $2: line $3 is longer than 65536 bytes" err.txt \
        || fail "no message naming $2 and line $3: $(tail -n 2 err.txt)"
}
{ printf 'show\n'; head -c 70000 /dev/zero | tr '\0' a; printf '\nok\n'; } > long_line.act
expect_long_action_line action_line_too_long long_line.act 2
grep -q "DLL variables" err.txt && fail "the plug-in ran although the action file was refused" || true
[ "$(grep -c 'is longer than' err.txt)" = 1 ] || fail "the message is not given once"
expect_long_action_line action_device_without_line_end /dev/zero 1
expect_button UF_UI_CANCEL

# ---- action files as Windows editors and shells write them --------------------
# A UTF-8 byte-order mark (Notepad) is skipped: the first line is performed.
printf '\357\273\277select OPTION_DRIVE VALTOR\r\nselect MACHINE FP9\r\nok\r\n' > bom.act
rm -rf "$XDG_CONFIG_HOME"
kesvan action_file_utf8_mark --dialog bom.act
expect_button UF_UI_OK
grep -q '^set mom_case_method {VALTOR}$' mom.tcl || fail "the first line was not performed: $(grep case_method mom.tcl || true)"
grep -q '^set mom_case_machine {FP9}$' mom.tcl || fail "the machine was not chosen"
# UTF-16 (PowerShell 5.1's '>') and an unknown action: refused before the
# run with exit status 2 and a message naming the file and the line.
expect_refused_action_file() { # CASE FILE MESSAGE
    case_name=$1
    set +e
    "$H33HOST" --env "UGII_CAM_POST_DIR=$H33_WORK/post/" --mom-out mom.tcl --dialog "$2" kesvan \
        >out.txt 2>err.txt </dev/null
    local status=$?
    set -e
    [ "$status" = 2 ] || fail "exit status $status, expected 2"
    grep -qxF "h33host: --dialog $2: $3" err.txt || fail "no message naming $2: $(tail -n 2 err.txt)"
    grep -q "DLL variables\|\[dialog\]" err.txt && fail "the plug-in ran although the action file was refused" || true
}
perl -e 'print "\xFF\xFE", join("\0", split //, "select OPTION_DRIVE VALTOR\r\nok\r\n"), "\0"' > utf16.act
expect_refused_action_file action_file_utf16 utf16.act \
    'line 1 is UTF-16 text (an action file is UTF-8 or Windows-1251 text)'
printf 'show\n# the OK button\npress OK\nok\n' > unknown.act
expect_refused_action_file action_file_unknown_action unknown.act \
    'line 3: unknown action "press" (help lists the actions)'

echo "robustness of kesvan: all cases passed"
