# Windows tests, numbers whatever locale the host has set (sourced by
# tests/windows/run.sh).  A host that calls setlocale with its user's
# locale (here h33host.exe --host-locale, for the plug-in calls) makes
# msvcrt and mingw's printf write "1,500" and read "1.5" as 1: the
# plug-ins format and read their numbers in the "C" locale for each call.
# Under a Russian and a German locale the conversions (program, listing,
# run log, MOM results, JSON, CSV and HTML reports) and kesvan's accepted
# dialog (transcript, MOM variables, the five registry values) are byte for
# byte those of a run in the "C" locale.
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2
n=$WORK/numbers
mkdir -p "$n"
number_sources=("$DATA/robustness/odd_coordinates.ptp" "$DATA/robustness/feed_limits.ptp" "$DATA/report_reasons.ptp")
KEY='HKCU\Software\Unigraphics Solutions\valtor'
# number_runs DIR [--host-locale NAME]: the runs, relative paths only.
number_runs() {
  local dir=$1 source name
  shift
  mkdir -p "$dir/post"
  cp "$SRC/examples/kesvan.dlg" "$dir/post/"
  for source in "${number_sources[@]}"; do
    name=$(basename "$source" .ptp)
    cp "$source" "$dir/$name.ptp"
    (cd "$dir" && win "$name.out" "$name.err" "$WIN_HOST" "$@" --mom-out "$name.mom" --listing "$name.lst" \
       convert "$name.ptp" "$name.up" --temp-dir . --acc 50.5 --centripetal 5.25 --arc-dist 12.5 \
       --report "$name.json" --report "$name.csv" --report "$name.html"; echo $? > "$name.rc")
  done
  wine reg delete "$KEY" /f > /dev/null 2>&1
  (cd "$dir" && win kesvan.out kesvan.err "$WIN_HOST" "$@" --env UGII_CAM_POST_DIR=post/ \
     --dialog "$SRC/examples/dialog/valtor_fp9.act" --mom-out kesvan.mom --transcript kesvan.tr kesvan
   echo $? > kesvan.rc)
  wine reg query "$KEY" > "$dir/registry.txt" 2>&1
  perl -pi -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/DATE/g' "$dir/n33.log"
}
number_runs "$n/C"
if [ "$(cat "$n/C/feed_limits.rc")" != 0 ] || ! grep -q 'REG_SZ' "$n/C/registry.txt"; then
  fail numbers.reference "the runs in the C locale failed (status $(cat "$n/C/feed_limits.rc"); $(head -c 200 "$n/C/registry.txt"))"
else
  for locale in Russian_Russia.1251 German_Germany.1252; do
    number_runs "$n/$locale" --host-locale "$locale"
    if diff -r "$n/C" "$n/$locale" > "$n/$locale.diff" 2>&1; then
      pass "numbers.$locale"
    else
      fail "numbers.$locale" "the runs differ from those in the C locale ($(head -3 "$n/$locale.diff" | tr '\n' ' '))"
    fi
  done
fi
wine reg delete "$KEY" /f > /dev/null 2>&1
