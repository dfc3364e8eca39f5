# Windows tests, convert --out-dir (sourced by tests/windows/run.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# Several programs in one command: each DIR/NAME.h33 the program a single
# Windows run writes, the table on standard output only (the runs'
# listings kept out of it), h33host's lines of each run on standard error
# under its SOURCE, the worst status, a missing SOURCE not stopping the
# others.
b=$WORK/batch
mkdir -p "$b/tmp"
cp "$DATA/entry_basic.ptp" "$b/basic.ptp"
cp "$DATA/entry_brake_errors.ptp" "$b/brake.ptp"
(cd "$b" && win single.out single.err "$WIN_HOST" convert --acc 1 --temp-dir tmp basic.ptp basic.single &&
  win single.out single.err "$WIN_HOST" convert --acc 1 --temp-dir tmp brake.ptp brake.single)
(cd "$b" && win batch.out batch.err "$WIN_HOST" convert --out-dir out --acc 1 --temp-dir tmp \
  --report-format json basic.ptp missing.ptp brake.ptp)
status=$?
check batch.status "exit status $status, want 3 (the missing SOURCE)" [ "$status" = 3 ]
for name in basic brake; do
  check "batch.$name" "out/$name.h33 is not the program a single run writes" \
    cmp -s "$b/$name.single" "$b/out/$name.h33"
  check "batch.$name.report" "no out/$name.json" test -s "$b/out/$name.json"
done
check batch.table "the table: $(tr '\r\n' '  ' < "$b/batch.out" | cut -c1-300)" \
  perl -0777 -ne 'exit !(/^basic\.ptp +8 +0 +\d+  ok\r?$/m && /^missing\.ptp +- +- +-  failed\r?$/m &&
    /^brake\.ptp +27 +2 +\d+  errors\r?$/m && !/Контр|Error/)' "$b/batch.out"
check batch.messages "h33host's lines under each SOURCE: $(head -c 300 "$b/batch.err")" \
  grep -q '^h33host: brake.ptp: 2 error(s) counted' "$b/batch.err"
check batch.index "no out/index.html" test -s "$b/out/index.html"
