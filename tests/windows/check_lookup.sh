# Windows tests, j: where h33host.exe looks for a plug-in named without a
# folder (sourced by tests/windows/run.sh): NAME.dll beside itself, then in
# ..\post (the zip's layout); NAME.dll in any letter case is that file, not
# NAME.dll.dll; a missing plug-in's message names both files, with
# backslashes only; and --help names the Windows files.

l=$WORK/lookup
mkdir -p "$l/tree/h33host" "$l/tree/post"
if [ ! -f "$WIN_HOST" ] || [ ! -f "$BIN/valtor.dll" ]; then
  fail lookup.build "$WIN_HOST or $BIN/valtor.dll was not built"
else
  cp "$WIN_HOST" "$BIN/libufun.dll" "$BIN/libugopenint.dll" "$l/tree/h33host/"
  cp "$BIN/valtor.dll" "$l/tree/post/"
  tree_host=$l/tree/h33host/h33host.exe
  here="Z:${l//\//\\}\\tree\\h33host"
  win "$l/missing.out" "$l/missing.err" "$tree_host" no_such_plugin
  rc=$?
  want="h33host: no such plug-in: no_such_plugin (looked for $here\\no_such_plugin.dll and $here\\..\\post\\no_such_plugin.dll)"
  got=$(tr -d '\r' < "$l/missing.err")
  check lookup.missing.status "status $rc, expected 2" [ "$rc" = 2 ]
  check lookup.missing.message "the message is [$got], expected [$want]" [ "$got" = "$want" ]
  # valtor from ..\post, by its bare name and by its file name in two
  # letter cases: the same call (valtor without its variables set names
  # them).
  for name in valtor valtor.dll VALTOR.DLL; do
    win "$l/$name.out" "$l/$name.err" "$tree_host" --raw "$name"
    rc=$?
    if [ "$rc" != 0 ]; then fail "lookup.$name" "status $rc: $(tr -d '\r' < "$l/$name.err" | tail -n 1)"
    elif ! grep -q 'SPEED_LIMIT, FEED_MAX' "$l/$name.err"; then fail "lookup.$name" "valtor did not run"
    elif ! cmp -s "$l/valtor.err" "$l/$name.err"; then fail "lookup.$name" "not the call of valtor"
    else pass "lookup.$name"; fi
  done
fi

# --help names the Windows build's own files and leaves out what it cannot
# do (post, which needs Tcl).
if [ -f "$WIN_HOST" ]; then
  win "$l/help.txt" "$l/help.err" "$WIN_HOST" --help
  rc=$?
  tr -d '\r' < "$l/help.txt" > "$l/help.lf"
  check help.status "status $rc, expected 0" [ "$rc" = 0 ]
  for text in 'NAME.dll beside h33host' '..\post' '%TEMP%' 'PLUGIN and convert.'; do
    check "help.says.$text" "--help does not say '$text'" grep -qF -- "$text" "$l/help.lf"
  done
  for text in '.so' '$TEMP' 'post SCRIPT' 'Tcl post' 'without Tcl' 'post run' 'post:' '../lib'; do
    check "help.not.$text" "--help says '$text': $(grep -F -m1 -- "$text" "$l/help.lf")" \
      bash -c '! grep -qF -- "$1" "$2"' _ "$text" "$l/help.lf"
  done
fi
