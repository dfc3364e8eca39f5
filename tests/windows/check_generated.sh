# Windows tests, the generated programs (sourced by tests/windows/run.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# Generated programs: h33gen's cases (fixed seeds, each with its own
# settings; some with CR LF line ends, which Windows reads as LF).  The
# Linux reference converts the source with CR LF turned into LF; the
# Windows program must be that program with CR LF, with the same results,
# listing and run log.  Each side runs in a directory of its own with
# relative paths, so both logs name the same files.  H33_WIN_CASES sets
# the number of cases (default 200).
GEN=$LINUX_BIN/h33gen
cases=${H33_WIN_CASES:-200}
# One case: leaves DIR/NAME.result holding "ok" or what differs.
generated_case() {
  local k=$1 g=$2 name why lrc wrc v
  name=$(printf 'case%03d' "$k")
  local options=()
  if ! read -r -a options < <("$GEN" --case "$k" --out "$g/win/$name.src"); then
    echo "h33gen failed" > "$g/$name.result"; return
  fi
  from_crlf "$g/win/$name.src" "$g/lin/$name.src"
  for side in lin win; do rm -rf "$g/$side/tmp.$name"; mkdir -p "$g/$side/tmp.$name"; done
  (cd "$g/lin" && "$LINUX_HOST" --mom-out "$name.mom" --listing "$name.lst" \
    convert --temp-dir "tmp.$name" "${options[@]}" "$name.src" "$name.up" > /dev/null 2>&1)
  lrc=$?
  (cd "$g/win" && win /dev/null "$name.stderr" "$WIN_HOST" --mom-out "$name.mom" --listing "$name.lst" \
    convert --temp-dir "tmp.$name" "${options[@]}" "$name.src" "$name.up")
  wrc=$?
  why=""
  [ "$lrc" = "$wrc" ] || why="status Linux $lrc, Windows $wrc"
  if [ -z "$why" ]; then
    if [ -f "$g/lin/$name.up" ]; then
      to_crlf "$g/lin/$name.up" "$g/lin/$name.expected"
      cmp -s "$g/lin/$name.expected" "$g/win/$name.up" || why="program differs"
    elif [ -f "$g/win/$name.up" ]; then
      why="only Windows wrote a program"
    fi
  fi
  # A run refused before it started (status 2) writes no --mom-out: then
  # neither side may have one, and there are no results to compare.
  if [ -z "$why" ] && { [ -f "$g/lin/$name.mom" ] || [ -f "$g/win/$name.mom" ]; } &&
     ! { [ -f "$g/lin/$name.mom" ] && [ -f "$g/win/$name.mom" ]; }; then
    why="only $([ -f "$g/lin/$name.mom" ] && echo Linux || echo Windows) wrote --mom-out"
  fi
  if [ -z "$why" ] && [ -f "$g/lin/$name.mom" ]; then
    for v in valtor_error valtor_time valtor_time2 SUMX SUMY SUMZ; do
      [ "$(mom_value "$v" "$g/lin/$name.mom")" = "$(mom_value "$v" "$g/win/$name.mom")" ] || why="$why $v differs"
    done
    cmp -s <(perl -0777 -pe 's/\r\n/\n/g' "$g/lin/$name.lst") <(perl -0777 -pe 's/\r\n/\n/g' "$g/win/$name.lst") \
      || why="$why listing differs"
    if [ -f "$g/lin/tmp.$name/n33.log" ]; then
      { [ -f "$g/win/tmp.$name/n33.log" ] && all_crlf "$g/win/tmp.$name/n33.log" &&
        same_log "$g/lin/tmp.$name/n33.log" "$g/win/tmp.$name/n33.log"; } || why="$why n33.log differs"
    fi
  fi
  if [ -z "$why" ]; then
    rm -rf "$g/lin/$name".* "$g/win/$name".* "$g/lin/tmp.$name" "$g/win/tmp.$name"
    echo ok > "$g/$name.result"
  else
    echo "(${options[*]}): ${why# } (status Linux $lrc, Windows $wrc)" > "$g/$name.result"
  fi
}
if [ "$cases" = 0 ]; then
  echo "SKIPPED generated: H33_WIN_CASES=0"
elif [ ! -x "$GEN" ]; then
  fail generated "no h33gen at $GEN"
else
  g=$WORK/generated
  mkdir -p "$g/lin" "$g/win"
  # Several cases at a time (each wine start costs about half a second).
  jobs_max=$(nproc 2>/dev/null || echo 2)
  [ "$jobs_max" -gt 8 ] && jobs_max=8
  running=0
  for ((k = 0; k < cases; k++)); do
    generated_case "$k" "$g" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs_max" ]; then wait -n; running=$((running - 1)); fi
  done
  wait
  gen_failed=0 gen_passed=0 gen_why=""
  for ((k = 0; k < cases; k++)); do
    name=$(printf 'case%03d' "$k")
    r=$(cat "$g/$name.result" 2>/dev/null || echo "no result")
    if [ "$r" = ok ]; then gen_passed=$((gen_passed + 1))
    else gen_failed=$((gen_failed + 1)); gen_why="$gen_why $name $r;"; fi
  done
  if [ "$gen_failed" -eq 0 ] && [ "$gen_passed" -gt 0 ]; then
    pass "generated ($gen_passed programs)"
  else
    fail generated "$gen_failed of $cases differ from Linux:$(printf '%s' "$gen_why" | cut -c1-600) (files in $g)"
  fi
fi
