# Windows tests, the conversion report (sourced by tests/windows/run.sh):
# h33host.exe --report gives the JSON and CSV reports and the HTML page of
# the Linux build (the page's error places read back from its spool in the
# user's temporary folder), with CR LF line ends, but for the paths they
# name.
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# The report's text without CR and without the paths of the two programs.
report_text() { perl -pe 's/\r\n/\n/g; s/^"(source|output)":.*$/"$1":/; s/^<p class="files">.*$/<p class="files">/' "$1"; }

# name | fixture | convert options
report_cases=(
  "reasons|report_reasons.ptp|"
  "window-braking|entry_brake_errors.ptp|--acc 1"
  "corners|convert_corners.ptp|--feed-code OFF --seqno 1"
)
for entry in "${report_cases[@]}"; do
  IFS='|' read -r name fixture options <<< "$entry"
  read -r -a args <<< "$options"
  d=$WORK/reports/$name
  for side in lin win; do
    host=$LINUX_HOST
    [ $side = win ] && host=$WIN_HOST
    convert_one "$host" "$d/$side" "$DATA/$fixture" "$d/$side/out" "$d/$side/tmp" "${args[@]}" \
        --report "$d/$side/report.json" --report "$d/$side/report.csv" --report "$d/$side/report.html"
  done
  if [ "$(cat "$d/lin/rc")" != "$(cat "$d/win/rc")" ]; then
    fail "report.$name.status" "exit status Linux $(cat "$d/lin/rc"), Windows $(cat "$d/win/rc")"
  fi
  for format in json csv html; do
    lin=$d/lin/report.$format win_report=$d/win/report.$format
    if [ ! -s "$lin" ] || [ ! -f "$win_report" ]; then
      fail "report.$name.$format" "no report (Linux: $([ -s "$lin" ] && echo yes || echo no), Windows: $([ -f "$win_report" ] && echo yes || echo no); $(head -1 "$d/win/stderr"))"
    elif ! all_crlf "$win_report"; then
      fail "report.$name.$format" "the Windows report does not end its lines with CR LF"
    elif cmp -s <(report_text "$lin") <(report_text "$win_report"); then
      pass "report.$name.$format"
    else
      fail "report.$name.$format" "differs from the Linux report ($(diff <(report_text "$lin") <(report_text "$win_report") | head -2 | tr '\n' ' '))"
    fi
  done
done
