#!/usr/bin/env bash
# The plug-ins' numbers do not depend on the host process's locale: with
# h33host --host-locale set to a locale that writes decimals with a comma
# (ru_RU.UTF-8, de_DE.UTF-8), the converted programs, listings, run logs,
# MOM results and JSON, CSV and HTML reports of valtor, and the dialog's
# transcript and stored settings of kesvan, are byte for byte those of a
# run in the "C" locale.  The locales are made here (localedef, into the
# test's folder, LOCPATH); skipped (77) without localedef or the locale
# sources (Debian's locales package).
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- ./* 2>/dev/null || true
command -v localedef >/dev/null || { echo "SKIP: no localedef"; exit 77; }
mkdir locales
for locale in ru_RU de_DE; do
    # localedef may exit 1 for mere warnings: the locale made is what counts.
    localedef -i "$locale" -f UTF-8 "locales/$locale.UTF-8" >localedef.txt 2>&1 || true
    if [ ! -f "locales/$locale.UTF-8/LC_NUMERIC" ]; then
        echo "SKIP: localedef cannot make $locale.UTF-8 here: $(head -c 300 localedef.txt)"
        exit 77
    fi
done
export LOCPATH=$PWD/locales

sources=("$H33_DATA/robustness/odd_coordinates.ptp" "$H33_DATA/robustness/feed_limits.ptp"
         "$H33_SRC/examples/sample.ptp" "$H33_DATA/report_reasons.ptp")
# runs DIR [--host-locale NAME]: every run of the comparison in DIR, with
# relative paths only, so that two folders' texts can be compared.
runs() {
    local dir=$1 name source
    shift
    mkdir -p "$dir/config" "$dir/post"
    cp "$H33_SRC/examples/kesvan.dlg" "$dir/post/"
    for source in "${sources[@]}"; do
        name=$(basename "$source" .ptp)
        cp "$source" "$dir/$name.ptp"
        (cd "$dir" && "$H33HOST" "$@" --mom-out "$name.mom" --listing "$name.lst" convert \
            "$name.ptp" "$name.up" --temp-dir . --acc 50.5 --centripetal 5.25 --arc-dist 12.5 \
            --report "$name.json" --report "$name.csv" --report "$name.html" >"$name.out" 2>&1
         echo $? >"$name.rc")
    done
    for act in valtor_fp9 accept; do
        (cd "$dir" && XDG_CONFIG_HOME=$PWD/config "$H33HOST" "$@" --env UGII_CAM_POST_DIR=post/ \
            --dialog "$H33_SRC/examples/dialog/$act.act" --mom-out "$act.mom" --transcript "$act.tr" \
            kesvan >"$act.out" 2>&1
         echo $? >"$act.rc")
    done
    # The run log's dates are the clock's.
    perl -pi -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/DATE/g' "$dir/n33.log"
}
runs c
fail_show=(diff.txt)
for locale in ru_RU.UTF-8 de_DE.UTF-8; do
    case_name=$locale
    # The locale must really write decimals with a comma.
    [ "$(LC_ALL=$locale /usr/bin/printf '%.2f' 1,5 2>/dev/null)" = "1,50" ] || fail "$locale does not write 1.5 as 1,50"
    runs "$locale" --host-locale "$locale"
    [ "$(cat c/sample.rc)" = 0 ] || fail "the sample's conversion failed (status $(cat c/sample.rc))"
    [ -n "$(find c/config -type f)" ] || fail "kesvan stored nothing"
    diff -r c "$locale" >diff.txt || fail "the runs in $locale differ from the runs in the C locale"
done
echo PASS
