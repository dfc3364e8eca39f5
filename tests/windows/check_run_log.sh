# Windows tests, d: the run log (sourced by tests/windows/run.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# d. n33.log: two runs appended with CR LF, the same texts as on Linux.
# Both programs run with the same paths so that the logs can be compared.
if [ ${#sources[@]} -gt 0 ]; then
  source=${sources[0]}
  d=$WORK/log
  mkdir -p "$d/tmp"
  "$LINUX_HOST" convert --temp-dir "$d/tmp" "$source" "$d/out" > /dev/null 2>&1
  "$LINUX_HOST" convert --temp-dir "$d/tmp" "$source" "$d/out" > /dev/null 2>&1
  mv "$d/tmp/n33.log" "$d/linux-n33.log" 2>/dev/null
  win "$d/1.stdout" "$d/1.stderr" "$WIN_HOST" convert --temp-dir "$d/tmp" "$source" "$d/out"
  win "$d/2.stdout" "$d/2.stderr" "$WIN_HOST" convert --temp-dir "$d/tmp" "$source" "$d/out"
  log=$d/tmp/n33.log
  # The second run replaced the first run's program (MoveFileExA onto an
  # existing file): one whole program, no temporary file beside it.
  mkdir -p "$d/tmp2"
  "$LINUX_HOST" convert --temp-dir "$d/tmp2" "$source" "$d/out.lin" > /dev/null 2>&1
  if [ -s "$d/out" ] && cmp -s <(tr -d '\r' < "$d/out") "$d/out.lin" \
     && [ -z "$(find "$d" -maxdepth 1 -name '.*.tmp')" ]; then
    pass convert.replaces-existing-output
  else
    fail convert.replaces-existing-output "the second run's program at $d/out is not the Linux program with CR LF, or a temporary file was left"
  fi
  if [ ! -s "$log" ]; then
    fail log.crlf "no n33.log in the --temp-dir directory"
  else
    check log.crlf "n33.log has a line feed without a carriage return before it, or a lone carriage return" \
      all_crlf "$log"
    runs=$(LC_ALL=C grep -c "$(printf '^ \xd1\xf2\xe0\xf0\xf2')" "$log" || true)   # " Старт" in Windows-1251
    if [ "$runs" = 2 ]; then pass log.appended
    else fail log.appended "n33.log holds $runs start lines after two conversions"; fi
    if [ ! -s "$d/linux-n33.log" ]; then
      fail log.same-as-linux "the Linux runs wrote no n33.log"
    elif same_log "$d/linux-n33.log" "$log"; then
      pass log.same-as-linux
    else
      fail log.same-as-linux "n33.log read as text differs from the Linux log (dates aside)"
    fi
  fi
fi
