#!/usr/bin/env bash
# h33host settings show|reset: the options dialog's stored settings,
# printed under the dialog's item names and deleted, from the private home.
set -euo pipefail

source "$(dirname "$0")/lib/kesvan_session.bash"
cd "$work"
key="$HOME/.config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"
where="HKEY_CURRENT_USER\\Software\\Unigraphics Solutions\\valtor ($key)"

expect_status 0 none.out none.err "$H33HOST" settings show
expect_line none.out "no stored dialog settings in $where: the dialog shows its defaults"

# A dialog that accepts machine FP9 with the converter method stores its preset.
run fp9 'select OPTION_DRIVE VALTOR\nselect MACHINE FP9\nok\n'
[ -f "$key/PARAM" ] || fail "the accepted dialog stored nothing"
expect_status 0 show.out show.err "$H33HOST" settings show
expect_line show.out "stored dialog settings in $where:"
for line in "OPTION_DRIVE         1 (VALTOR)" "MACHINE              2 (FP9)" \
            "SPEED_LIMIT          50.00" "FEED_MAX             900.00" "ACCEL                5.00" \
            "MAXFX                900.00" "MAXAZ                25.00" "FEED_Z_DOWN          350.00" \
            "OPTION_CIRCLE        1 (LINEAR)" "MIN_ARC_LENGTH       0.03" \
            "end_of_program_code  30" "OPTION_END_SYMBOL    1 (\$)" "RADIO_FORMAT_H33     0"; do
    expect_line show.out "$line"
done
# ACCEL_CENTER is never stored.
! grep -q ACCEL_CENTER show.out || fail "ACCEL_CENTER shown as stored"
# Fewer numbers than a value holds: the missing ones are said to be missing.
printf '2\0' > "$key/ID"
expect_status 0 short.out short.err "$H33HOST" settings show
expect_line short.out "OPTION_DRIVE         2 (MORVEN)"
expect_line short.out "MACHINE              (not stored)"

expect_status 0 reset.out reset.err "$H33HOST" settings reset
expect_line reset.out "deleted the stored dialog settings in $where"
[ ! -e "$key" ] || fail "reset left the key"
expect_status 0 again.out again.err "$H33HOST" settings reset
expect_line again.out "no stored dialog settings in $where"

# A value that cannot be read: show says so and exits 1.
run second 'ok\n'
printf 'abc\0' > "$key/VALTOR"
expect_status 1 bad.out bad.err "$H33HOST" settings show
expect_line bad.err "h33host: the stored dialog settings in $where cannot be read (a value holds no number): the dialog shows its defaults"

# Usage: one word, show or reset.
expect_status 2 usage.out usage.err "$H33HOST" settings
expect_status 2 usage.out usage.err "$H33HOST" settings list
expect_status 2 usage.out usage.err "$H33HOST" settings show extra

echo "h33host settings: ok"
