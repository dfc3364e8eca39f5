#!/usr/bin/env bash
# kesvan through h33host: an accepted dialog stores the user's choice under
# the private home, the next run shows it, and an unreadable store gives
# the defaults and is removed.
set -euo pipefail

source "$(dirname "$0")/lib/kesvan_session.bash"
key="$HOME/.config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"

stored() {
    [ -f "$key/$1" ] || fail "value $1 not stored"
    [ "$(tr -d '\0' < "$key/$1")" = "$2" ] || fail "value $1 is \"$(tr -d '\0' < "$key/$1")\", not \"$2\""
}

shown() {
    grep -qF "[dialog] $2" "$work/$1.log" || fail "$1: dialog does not show \"$2\""
}

[ ! -e "$key" ] || fail "store exists before the first run"

run first "$(cat "$H33_SRC/examples/dialog/valtor_fp9.act")\n"
grep -qxF 'set mom_case_button {UF_UI_OK}' "$work/first.mom" || fail "first: not accepted"
grep -qxF 'set mom_case_machine {FP9}' "$work/first.mom" || fail "first: machine not FP9"
stored ID "1 2"
stored VALTOR "50.00 800.00 5.00"
stored UG_POST "900.00 900.00 900.00 200.00 200.00 200.00 25.00 25.00 25.00"
stored CAVITY "350.00 350.00"
stored PARAM "0 0 0 1 1 1 0.10 0.03 30 1 1"

run second 'show\nok\n'
shown second "OPTION_DRIVE option value=1 (VALTOR)"
shown second "MACHINE option value=2 (FP9)"
shown second "FEED_MAX real in=VALTOR value=800 "
shown second "OPTION_CIRCLE option value=1 (LINEAR)"
shown second "MIN_ARC_RADIUS real value=0.1 sensitive=0"
shown second "RADIO_FORMAT_H33 radio value=1 "
grep -qxF 'set mom_valtor_seqno {1}' "$work/second.mom" || fail "second: seqno not from the store"

# A value without a number: the defaults are shown and the key is removed.
printf 'abc\0' > "$key/VALTOR"
run broken 'show\n'
shown broken "OPTION_DRIVE option value=0 (NONE)"
shown broken "MACHINE option value=5 (FP17CMN)"
shown broken "SPEED_LIMIT real in=VALTOR value=100 "
[ ! -e "$key" ] || fail "broken: the key was not removed"

# The configuration directory follows XDG_CONFIG_HOME when it is absolute.
export XDG_CONFIG_HOME="$work/xdg"
run xdg 'ok\n'
[ -f "$XDG_CONFIG_HOME/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor/PARAM" ] \
    || fail "xdg: not stored under XDG_CONFIG_HOME"
[ ! -e "$key" ] || fail "xdg: stored under HOME"

echo "kesvan settings store: ok"
