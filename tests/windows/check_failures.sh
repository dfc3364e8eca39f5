# Windows tests, failed conversions (sourced by tests/windows/run.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# Failed conversions: the same status and "valtor_error" as on Linux, no
# program written, a source named as the output left untouched.  The
# last cases name the source in Windows' own spellings (a drive path, other
# letter case), which the Windows build must recognise as the same file.
f=$WORK/failures
mkdir -p "$f/tmp"
cp "$DATA/entry_basic.ptp" "$f/src.ptp" 2>/dev/null || cp "${sources[0]:-/dev/null}" "$f/src.ptp"
zsrc="Z:$(printf '%s' "$f/src.ptp" | tr '/' '\\')"
usrc=$(printf '%s' "$f/src.ptp" | tr 'a-z' 'A-Z')
# name | source | output | output for the Linux run (when it differs)
failure_cases=(
  "missing-source|$f/none.ptp|$f/none.up|"
  "missing-directory|$f/src.ptp|$f/no/such/dir/out.up|"
  "output-is-source|$f/src.ptp|$f/src.ptp|"
  "output-is-source-relative|$f/src.ptp|./src.ptp|"
  "output-is-source-drive-path|$f/src.ptp|$zsrc|$f/src.ptp"
  "output-is-source-other-case|$f/src.ptp|$usrc|$f/src.ptp"
)
before=$(cksum < "$f/src.ptp")
for case_ in "${failure_cases[@]}"; do
  IFS='|' read -r cname csrc cout clin <<< "$case_"
  [ -n "$clin" ] || clin=$cout
  (cd "$f" && "$LINUX_HOST" --mom-out "$f/$cname.lin.mom" convert --temp-dir "$f/tmp" "$csrc" "$clin" > /dev/null 2>&1; echo $? > "$f/$cname.lin.rc")
  (cd "$f" && win /dev/null "$f/$cname.win.stderr" "$WIN_HOST" --mom-out "$f/$cname.win.mom" convert --temp-dir "$f/tmp" "$csrc" "$cout"; echo $? > "$f/$cname.win.rc")
  lrc=$(cat "$f/$cname.lin.rc"); wrc=$(cat "$f/$cname.win.rc")
  le=$(mom_value valtor_error "$f/$cname.lin.mom"); we=$(mom_value valtor_error "$f/$cname.win.mom")
  why=""
  [ "$lrc" = 3 ] || why="$why the Linux run exits $lrc, not 3;"
  [ "$lrc" = "$wrc" ] || why="$why exit status Linux $lrc, Windows $wrc;"
  [ -n "$le" ] && [ "$le" = "$we" ] || why="$why valtor_error Linux '$le', Windows '$we';"
  [ "$(cksum < "$f/src.ptp")" = "$before" ] || why="$why the source was changed;"
  for left in "$f/none.up" "$f/no"; do [ ! -e "$left" ] || why="$why $left was created;"; done
  if [ -z "$why" ]; then pass "failure.$cname"; else fail "failure.$cname" "${why# }"; fi
done
