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

# The child processes' command lines: each child is h33host.exe started
# again with the batch's own arguments, which must reach it as they were
# given.  Each case gives --part a value of its own (the run log names it)
# before the other options, two SOURCEs with spaces and backslashes as
# folder separators, a --temp-dir that ends in a backslash, two runs at a
# time: the children read each word back (the Part and SOURCE lines of the
# one run log, one entry per SOURCE) and write the programs a single run
# writes.  The empty value would, dropped, make --part take "--acc".
# name | --part value
quoting_cases=(
  "spaces|a b  c"
  "quotes|say \"hi\" twice"
  "backslash-quote|x\\\"y"
  "backslashes-at-end|end\\\\"
  "backslashes-inside|C:\\a\\\\b c"
  "breakout|x\" --seqno 9 \"y"
  "empty|"
)
for entry in "${quoting_cases[@]}"; do
  IFS='|' read -r name part <<< "$entry"
  q=$b/quoting/$name
  mkdir -p "$q/q dir/sub" "$q/tmp dir" "$q/single"
  cp "$DATA/entry_basic.ptp" "$q/q dir/a b.ptp"
  cp "$DATA/entry_brake_errors.ptp" "$q/q dir/sub/e f.ptp"
  (cd "$q" && win single/out single/err "$WIN_HOST" convert --part "$part" --acc 1 \
    --temp-dir single 'q dir\a b.ptp' 'single\a b.h33' &&
    win single/out single/err "$WIN_HOST" convert --part "$part" --acc 1 \
      --temp-dir single 'q dir\sub\e f.ptp' 'single\e f.h33')
  (cd "$q" && win batch.out batch.err "$WIN_HOST" convert --part "$part" --acc 1 -j 2 \
    --out-dir 'out dir' --temp-dir 'tmp dir\' 'q dir\a b.ptp' 'q dir\sub\e f.ptp')
  status=$?
  check "batch.quoting.$name.status" "exit status $status, want 1 ($(head -c 300 "$q/batch.err" | tr '\n' ' '))" \
    [ "$status" = 1 ]
  for program in "a b" "e f"; do
    check "batch.quoting.$name.program" "out dir/$program.h33 is not the program a single run writes" \
      cmp -s "$q/single/$program.h33" "$q/out dir/$program.h33"
  done
  check "batch.quoting.$name.log" "the run log's Part and SOURCE lines: $(grep -a 'Part =\|(source)' "$q/tmp dir/n33.log" 2>/dev/null | tr '\r\n' '  ' | head -c 300)" \
    env PART="$part" perl -0777 -ne '
      my @parts = /^ Part = (.*) \r$/mg;
      my @sources = /^ File name \(source\) = (.*) \r$/mg;
      exit !(@parts == 2 && !grep({ $_ ne $ENV{PART} } @parts) &&
        join("|", sort @sources) eq "q dir\\a b.ptp|q dir\\sub\\e f.ptp")' "$q/tmp dir/n33.log"
  check "batch.quoting.$name.folders" "the children's folders are left in tmp dir: $(ls "$q/tmp dir" | tr '\n' ' ')" \
    [ "$(ls "$q/tmp dir")" = n33.log ]
done

# SOURCEs, DIR and --temp-dir in folders with the ANSI code page's own
# letters and spaces (Cyrillic under 1251, accented Latin under 1252, see
# code_page_locales in lib.sh): each program the one a single run under
# that code page writes, the run log naming each SOURCE in the code page.
# name | locale | its ANSI code page | folder | temporary folder | out folder | two file names (no extension)
batch_page_cases=(
  "russian|ru_RU.UTF-8|CP1251|Иван/Мои документы|Временные файлы|Готовые программы|деталь корпуса|втулка №2"
  "western|fr_FR.UTF-8|CP1252|José/Pièces usinées|Fichiers temporaires|Programmes prêts|pièce à façon|bague élargie"
)
if code_page_locales "$b/locales"; then
  for entry in "${batch_page_cases[@]}"; do
    IFS='|' read -r name locale code_page folder temp out first second <<< "$entry"
    c=$b/pages/$name
    f=$c/$folder
    mkdir -p "$f/$temp" "$c/single"
    cp "$DATA/entry_basic.ptp" "$f/$first.ptp"
    cp "$DATA/entry_brake_errors.ptp" "$f/$second.ptp"
    on_code_page "$locale" "$c/single.out" "$c/single.err" "$WIN_HOST" convert --acc 1 \
      --temp-dir "$c/single" "$f/$first.ptp" "$c/single/first.h33"
    on_code_page "$locale" "$c/single.out" "$c/single.err" "$WIN_HOST" convert --acc 1 \
      --temp-dir "$c/single" "$f/$second.ptp" "$c/single/second.h33"
    on_code_page "$locale" "$c/batch.out" "$c/batch.err" "$WIN_HOST" convert --acc 1 -j 2 \
      --out-dir "$f/$out" --temp-dir "$f/$temp" "$f/$first.ptp" "$f/$second.ptp"
    status=$?
    check "batch.$name.status" "exit status $status, want 1 ($(head -c 300 "$c/batch.err" | tr '\n' ' '))" \
      [ "$status" = 1 ]
    check "batch.$name.first" "$out/$first.h33 is not the program a single run writes" \
      cmp -s "$c/single/first.h33" "$f/$out/$first.h33"
    check "batch.$name.second" "$out/$second.h33 is not the program a single run writes" \
      cmp -s "$c/single/second.h33" "$f/$out/$second.h33"
    # wine names "/x/y" Z:\x\y in the run log.
    check "batch.$name.log" "the run log does not name both SOURCEs in $code_page" \
      env FIRST="$(printf '%s' "$f/$first.ptp" | iconv -f UTF-8 -t "$code_page")" \
        SECOND="$(printf '%s' "$f/$second.ptp" | iconv -f UTF-8 -t "$code_page")" \
        perl -0777 -ne '
          my @sources = map { s/^Z://; s/\\/\//g; $_ } /^ File name \(source\) = (.*) \r$/mg;
          exit !(join("|", sort @sources) eq join("|", sort($ENV{FIRST}, $ENV{SECOND})))' \
        "$f/$temp/n33.log"
  done
else
  fail batch.locale "$locale_problem"
fi
