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

# ---- what stands where the key should be ------------------------------------
# A file or a loop of symbolic links at the key's folder or above it: show
# and reset name it and exit 1 (no "no stored dialog settings"), and an
# accepted dialog says that it could not save.  The obstacle is left.
store_root="$HOME/.config/h33/registry/HKEY_CURRENT_USER"
unsaved="[uc1601 1] Настройки диалога не сохранены в HKEY_CURRENT_USER\\Software\\Unigraphics Solutions\\valtor: раздел не открывается и не создаётся."
# case | the path made | how | the reason named
while IFS='|' read -r name made how reason; do
    case_name=$name
    rm -rf "$store_root"
    mkdir -p "$(dirname "$made")"
    case $how in
    file) printf 'x' > "$made" ;;
    loop) ln -s "$(basename "$made")" "$made" ;;
    esac
    expect_status 1 o.out o.err "$H33HOST" settings show
    expect_line o.err "h33host: the stored dialog settings in $where cannot be read ($reason): the dialog shows its defaults and cannot save"
    [ ! -s o.out ] || fail "show printed settings"
    expect_status 1 o.out o.err "$H33HOST" settings reset
    expect_line o.err "h33host: cannot delete the stored dialog settings in $where: $reason"
    run "$name" 'ok\n'
    expect_line "$work/$name.log" "$unsaved" "the dialog's transcript"
    [ -e "$made" ] || [ -L "$made" ] || fail "the obstacle was removed"
done <<TABLE
key_is_a_file|$key|file|the key's folder is a file, not a folder
key_is_a_link_loop|$key|loop|the key's folder: Too many levels of symbolic links
parent_is_a_file|$store_root/Software|file|$store_root/Software is a file, not a folder
TABLE
rm -rf "$store_root"
case_name=

# A HOME longer than any path the system opens: the length is the reason.
case_name=long_home
long_home=/$(printf 'h%.0s' $(seq 5000))
long_key="$long_home/.config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"
long_where="HKEY_CURRENT_USER\\Software\\Unigraphics Solutions\\valtor ($long_key)"
expect_status 1 o.out o.err env HOME="$long_home" "$H33HOST" settings show
expect_line o.err "h33host: the stored dialog settings in $long_where cannot be read (its path is $((5001 + 77)) bytes long, more than the system opens (4095)): the dialog shows its defaults and cannot save"
[ "${#long_key}" = $((5001 + 77)) ] || fail "the length worked out by hand is not the path's"

# A key folder that may not be read (mode 000): the system's reason.  The
# check runs as an ordinary user: for root the mode stops nothing.
case_name=key_mode_000
user_home="$work/user_home"
mkdir -p "$user_home"
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$user_home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if "${as_user[@]}" test -w "$user_home"; then
    user_key="$user_home/.config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"
    user_where="HKEY_CURRENT_USER\\Software\\Unigraphics Solutions\\valtor ($user_key)"
    "${as_user[@]}" env HOME="$user_home" "$H33HOST" --env "UGII_CAM_POST_DIR=$H33_SRC/examples/" \
        --dialog "$H33_SRC/examples/dialog/accept.act" kesvan >/dev/null 2>&1 </dev/null
    "${as_user[@]}" chmod 000 "$user_key"
    expect_status 1 o.out o.err "${as_user[@]}" env HOME="$user_home" "$H33HOST" settings show
    expect_line o.err "h33host: the stored dialog settings in $user_where cannot be read (the key's folder: Permission denied): the dialog shows its defaults"
    expect_status 1 o.out o.err "${as_user[@]}" env HOME="$user_home" "$H33HOST" settings reset
    expect_line o.err "h33host: cannot delete the stored dialog settings in $user_where: the key's folder: Permission denied"
    "${as_user[@]}" chmod 700 "$user_key"
else
    echo "key_mode_000: not run (no ordinary user to run it as)"
fi
case_name=

# ---- stored values the dialog would refuse ------------------------------------
# Shown as stored, with the reason, never as "(not stored)" or as 309 digits.
run third 'ok\n'
printf '1 -99999999999\0' > "$key/ID"
printf '1e308 inf nan\0' > "$key/VALTOR"
printf '0 0 0 1 1 7 0.1 1000 30 1 0\0' > "$key/PARAM"
expect_status 0 odd.out odd.err "$H33HOST" settings show
for line in "OPTION_DRIVE         1 (VALTOR)" \
            "MACHINE              -2147483648 (stored, unusable: not an entry of the item, 0 to 10)" \
            "SPEED_LIMIT          1e+308 (stored, unusable: outside 1 to 2400)" \
            "FEED_MAX             inf (stored, unusable: not a finite number)" \
            "ACCEL                nan (stored, unusable: not a finite number)" \
            "OPTION_CIRCLE        7 (stored, unusable: not an entry of the item, 0 to 2)" \
            "MIN_ARC_RADIUS       0.10" \
            "MIN_ARC_LENGTH       1000 (stored, unusable: outside 0.01 to 999.98)" \
            "MAXFX                1200.00"; do
    expect_line odd.out "$line"
done
! grep -q "not stored" odd.out || fail "a stored value shown as not stored"

# Usage: one word, show or reset.
expect_status 2 usage.out usage.err "$H33HOST" settings
expect_status 2 usage.out usage.err "$H33HOST" settings list
expect_status 2 usage.out usage.err "$H33HOST" settings show extra

echo "h33host settings: ok"
