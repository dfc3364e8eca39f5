# Windows tests, failed conversions (sourced by tests/windows/run.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# Failed conversions: the same status and "valtor_error" as on Linux, no
# program written, a source named as the output left untouched.  The
# output-is-source cases run valtor itself with the post's MOM variables
# (h33host convert refuses such file names before the plug-in runs): the
# last ones name the source in Windows' own spellings (a drive path, other
# letter case), which the Windows build must recognise as the same file.
f=$WORK/failures
mkdir -p "$f/tmp"
cp "$DATA/entry_basic.ptp" "$f/src.ptp" 2>/dev/null || cp "${sources[0]:-/dev/null}" "$f/src.ptp"
zsrc="Z:$(printf '%s' "$f/src.ptp" | tr '/' '\\')"
usrc=$(printf '%s' "$f/src.ptp" | tr 'a-z' 'A-Z')
# name | run | source | output | output for the Linux run (when it differs)
#   run: convert (h33host convert; status 3 and valtor_error as on Linux)
#        or plugin (valtor called as a post calls it; valtor_error -2)
failure_cases=(
  "missing-source|convert|$f/none.ptp|$f/none.up|"
  "missing-directory|convert|$f/src.ptp|$f/no/such/dir/out.up|"
  "output-is-source|plugin|$f/src.ptp|$f/src.ptp|"
  "output-is-source-relative|plugin|$f/src.ptp|./src.ptp|"
  "output-is-source-drive-path|plugin|$f/src.ptp|$zsrc|$f/src.ptp"
  "output-is-source-other-case|plugin|$f/src.ptp|$usrc|$f/src.ptp"
  "output-is-folder|plugin|$f/src.ptp|$f/a-folder|"
)
mkdir -p "$f/a-folder"
# failed_run HOST MOM SOURCE DEST RUN: one failing run in $f.
failed_run() {
  local host=$1 mom=$2 source=$3 dest=$4 run=$5 args
  if [ "$run" = convert ]; then
    args=(--mom-out "$mom" convert --temp-dir "$f/tmp" "$source" "$dest")
  else
    args=(--env "UGII_TEMP_DIR=$f/tmp" --set valtor_output_mes=OFF --set-array valtor_param=100,1200,50,5,50
          --set "valtor_file_name=$source" --set "valtor_ptp_file_name=$dest" --mom-out "$mom" valtor)
  fi
  if [ "${host##*.}" = exe ]; then win /dev/null "$mom.stderr" "$host" "${args[@]}"
  else "$host" "${args[@]}" > /dev/null 2>&1; fi
}
before=$(cksum < "$f/src.ptp")
for case_ in "${failure_cases[@]}"; do
  IFS='|' read -r cname crun csrc cout clin <<< "$case_"
  [ -n "$clin" ] || clin=$cout
  (cd "$f" && failed_run "$LINUX_HOST" "$f/$cname.lin.mom" "$csrc" "$clin" "$crun"; echo $? > "$f/$cname.lin.rc")
  (cd "$f" && failed_run "$WIN_HOST" "$f/$cname.win.mom" "$csrc" "$cout" "$crun"; echo $? > "$f/$cname.win.rc")
  lrc=$(cat "$f/$cname.lin.rc"); wrc=$(cat "$f/$cname.win.rc")
  le=$(mom_value valtor_error "$f/$cname.lin.mom"); we=$(mom_value valtor_error "$f/$cname.win.mom")
  why=""
  if [ "$crun" = convert ]; then
    [ "$lrc" = 3 ] || why="$why the Linux run exits $lrc, not 3;"
  else
    [ "$le" = -2 ] || why="$why the Linux run gives valtor_error '$le', not -2;"
  fi
  [ "$lrc" = "$wrc" ] || why="$why exit status Linux $lrc, Windows $wrc;"
  [ -n "$le" ] && [ "$le" = "$we" ] || why="$why valtor_error Linux '$le', Windows '$we';"
  [ "$(cksum < "$f/src.ptp")" = "$before" ] || why="$why the source was changed;"
  for left in "$f/none.up" "$f/no"; do [ ! -e "$left" ] || why="$why $left was created;"; done
  [ -z "$(ls -A "$f/a-folder")" ] || why="$why the folder named as the output was written into;"
  if [ -z "$why" ]; then pass "failure.$cname"; else fail "failure.$cname" "${why# }"; fi
done
# No failed run leaves the temporary file of its program behind.
left=$(find "$f" -name '.*.tmp' | head -3)
if [ -z "$left" ]; then pass failure.no-temporary-file
else fail failure.no-temporary-file "left behind: $left"; fi

# A Ctrl-Z (where Windows' text mode stops reading) as the source's very
# last byte is the old end-of-file mark: left out, the program the Linux one
# of the source without it (read as Windows reads it, CR LF as LF), with
# CR LF.  Anywhere else it would cut the
# program short: on both systems the source is refused (status 3,
# valtor_error -1), with a message naming the Ctrl-Z's line, and no program
# is written.
printf '%%\nN1G01X1000F1500\nN2M30\n' > "$f/no-ctrl-z.ptp"
"$LINUX_HOST" convert --temp-dir "$f/tmp" "$f/no-ctrl-z.ptp" "$f/no-ctrl-z.up" > /dev/null 2>&1
to_crlf "$f/no-ctrl-z.up" "$f/no-ctrl-z.crlf"
printf '%%\r\nN1G01X1000F1500\r\nN2M30\r\n\032' > "$f/ctrl-z.ptp"
win /dev/null "$f/ctrl-z.stderr" "$WIN_HOST" --mom-out "$f/ctrl-z.mom" convert --temp-dir "$f/tmp" "$f/ctrl-z.ptp" "$f/ctrl-z.up"
if [ "$(mom_value valtor_error "$f/ctrl-z.mom")" = 0 ] && [ -s "$f/no-ctrl-z.crlf" ] && cmp -s "$f/no-ctrl-z.crlf" "$f/ctrl-z.up"; then
  pass convert.ctrl-z-ends-the-source
else
  fail convert.ctrl-z-ends-the-source "valtor_error '$(mom_value valtor_error "$f/ctrl-z.mom")', program: $(head -c 200 "$f/ctrl-z.up" 2>/dev/null)"
fi
printf '%%\r\nN1G01X1000F1500\r\n\032N2M30\r\n' > "$f/ctrl-z-inside.ptp"
for side in lin win; do
  if [ $side = lin ]; then
    "$LINUX_HOST" --mom-out "$f/ctrl-z-inside.$side.mom" convert --temp-dir "$f/tmp" "$f/ctrl-z-inside.ptp" "$f/ctrl-z-inside.$side.up" > "$f/ctrl-z-inside.$side.out" 2>&1
  else
    win "$f/ctrl-z-inside.$side.out" /dev/null "$WIN_HOST" --mom-out "$f/ctrl-z-inside.$side.mom" convert --temp-dir "$f/tmp" "$f/ctrl-z-inside.ptp" "$f/ctrl-z-inside.$side.up"
  fi
  rc=$?
  why=""
  [ "$rc" = 3 ] || why="$why exit status $rc, not 3;"
  [ "$(mom_value valtor_error "$f/ctrl-z-inside.$side.mom")" = -1 ] || why="$why valtor_error '$(mom_value valtor_error "$f/ctrl-z-inside.$side.mom")', not -1;"
  grep -q 'Ctrl-Z (байт 0x1A) в строке 3,' "$f/ctrl-z-inside.$side.out" || why="$why no message naming the Ctrl-Z on line 3;"
  [ ! -e "$f/ctrl-z-inside.$side.up" ] || why="$why a program was written;"
  if [ -z "$why" ]; then pass "failure.ctrl-z-before-the-end.$side"; else fail "failure.ctrl-z-before-the-end.$side" "${why# }"; fi
done
