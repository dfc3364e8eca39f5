#!/usr/bin/env bash
# kesvan through h33host: how the dialog closes decides "case_button", and
# the template path comes from the post or the post directory.
set -euo pipefail

source "$(dirname "$0")/lib/kesvan_session.bash"

button() {
    if [ "$2" = none ]; then
        ! grep -q '^set mom_case_button ' "$work/$1.mom" || fail "$1: case_button written"
    else
        grep -qxF "set mom_case_button {$2}" "$work/$1.mom" || fail "$1: case_button is not $2"
    fi
}

run ok 'ok\n'
button ok UF_UI_OK
grep -qxF 'set mom_case_method {NONE}' "$work/ok.mom" || fail "ok: options not written"

run cancel 'cancel\n'
button cancel UF_UI_CANCEL

run end_of_actions 'show\n'
button end_of_actions UF_UI_CANCEL

# Back closes with response 1: no button is written; the post gets back
# its own options, and none it had not set.
run back 'back\n' --set case_button=BEFORE --set case_method=VALTOR
grep -qxF 'set mom_case_button {BEFORE}' "$work/back.mom" || fail "back: case_button changed"
grep -qxF 'set mom_case_method {VALTOR}' "$work/back.mom" || fail "back: the post's method not given back"
! grep -q '^set mom_case_machine ' "$work/back.mom" || fail "back: a machine the post had not set was created"

# The post's template path is a file path, used as it is: a directory fails.
run directory 'ok\n' --set "mode_load_dir_dlg=$H33_SRC/examples/"
button directory UF_UI_ERROR_LOAD_DLG
! grep -q '^set mom_case_method ' "$work/directory.mom" || fail "directory: options written"
grep -qF "Warning : mom_case_button=UF_UI_ERROR_LOAD_DLG" "$work/directory.log" || fail "directory: no warning"
grep -qF "Ошибка загрузки шаблона диалога" "$work/directory.log" || fail "directory: no load error"

cp "$H33_SRC/examples/kesvan.dlg" "$work/own.dlg"
run own_template 'ok\n' --set "mode_load_dir_dlg=$work/own.dlg" --env UGII_CAM_POST_DIR=/nonexistent/
button own_template UF_UI_OK
grep -qF "mom_mode_load_dir_dlg=$work/own.dlg " "$work/own_template.log" || fail "own_template: path not logged"

# The post directory is followed by the template name without a separator.
run no_separator 'ok\n' --env "UGII_CAM_POST_DIR=$H33_SRC/examples"
button no_separator UF_UI_ERROR_LOAD_DLG
grep -qF "mom_mode_load_dir_dlg=$H33_SRC/exampleskesvan.dlg " "$work/no_separator.log" \
    || fail "no_separator: path not formed as the post directory + kesvan.dlg"

echo "kesvan dialog close: ok"
