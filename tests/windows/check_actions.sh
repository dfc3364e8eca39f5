# Windows tests, m: action files as Windows editors and shells write them
# (sourced by tests/windows/run.sh).
#   actions.utf8-mark      Notepad's UTF-8 byte-order mark is skipped: the
#                          first line, which chooses valtor, is performed;
#   actions.utf16.*        PowerShell 5.1's `>` (UTF-16 LE with its mark) is
#                          refused before the run: status 2 and the message
#                          naming the file and line 1;
#   actions.unknown.*      so is an unknown action, naming its line.

a=$WORK/actions
mkdir -p "$a/post"
if [ ! -f "$BIN/kesvan.dll" ] || [ ! -f "$WIN_HOST" ]; then
  fail actions.build "$BIN/kesvan.dll or $WIN_HOST was not built"
else
  cp "$SRC/examples/kesvan.dlg" "$a/post/"
  # actions_run NAME: kesvan with the action file $a/NAME.act; status in $rc.
  actions_run() {
    win "$a/$1.out" "$a/$1.err" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$a/post/" --dialog "$a/$1.act" \
      --mom-out "$a/$1.mom" kesvan
    rc=$?
  }
  printf '\357\273\277select OPTION_DRIVE VALTOR\r\nok\r\n' > "$a/mark.act"
  actions_run mark
  if [ "$rc" != 0 ]; then fail actions.utf8-mark "status $rc: $(tr -d '\r' < "$a/mark.err" | tail -n 1)"
  elif ! grep -q '^set mom_case_method {VALTOR}' "$a/mark.mom"; then
    fail actions.utf8-mark "the first line was not performed: $(grep case_method "$a/mark.mom")"
  else pass actions.utf8-mark; fi
  perl -e 'print "\xFF\xFE", join("\0", split //, "select OPTION_DRIVE VALTOR\r\nok\r\n"), "\0"' > "$a/utf16.act"
  printf 'show\r\n# accept\r\npress OK\r\nok\r\n' > "$a/unknown.act"
  for case in "utf16|line 1 is UTF-16 text (an action file is UTF-8 or Windows-1251 text)" \
              "unknown|line 3: unknown action \"press\" (help lists the actions)"; do
    name=${case%%|*}
    actions_run "$name"
    check "actions.$name.status" "status $rc, expected 2" [ "$rc" = 2 ]
    got=$(tr -d '\r' < "$a/$name.err")
    want="h33host: --dialog $a/$name.act: ${case#*|}"
    check "actions.$name.message" "the message is [$got], expected [$want]" [ "$got" = "$want" ]
  done
fi
