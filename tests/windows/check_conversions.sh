# Windows tests, b and c: conversions as on Linux (sourced by tests/windows/run.sh).
# Every conversion source, then the real programs, with h33host.exe and
# with the Linux reference: the same program with CR LF, exit status, MOM
# results and listing; a CR LF copy of each source gives what the LF one
# gives.
[ "$have_hosts" -eq 1 ] || return 0

# compare_conversion NAME SOURCE DIR ARGS...: converts SOURCE with both
# programs into DIR/lin and DIR/win (convert options ARGS) and checks the
# exit status, the program, the MOM results and the listing.
compare_conversion() {
  local name=$1 source=$2 d=$3; shift 3
  convert_one "$LINUX_HOST" "$d/lin" "$source" "$d/lin/out" "$d/lin/tmp" "$@"
  convert_one "$WIN_HOST" "$d/win" "$source" "$d/win/out" "$d/win/tmp" "$@"
  local lrc wrc
  lrc=$(cat "$d/lin/rc"); wrc=$(cat "$d/win/rc")
  case $lrc in
    0|1|3) if [ "$lrc" = "$wrc" ]; then pass "$name.status"
           else fail "$name.status" "exit status Linux $lrc, Windows $wrc"; fi ;;
    *) fail "$name.status" "the Linux run itself failed with status $lrc: $(head -1 "$d/lin/stderr")" ;;
  esac
  if [ ! -f "$d/lin/out" ]; then
    fail "$name.program" "the Linux run wrote no program (status $lrc)"
  elif [ ! -f "$d/win/out" ]; then
    fail "$name.program" "h33host.exe wrote no program (status $wrc: $(head -1 "$d/win/stderr"))"
  else
    to_crlf "$d/lin/out" "$d/expected.crlf"
    if cmp -s "$d/expected.crlf" "$d/win/out"; then pass "$name.program"
    else fail "$name.program" "not the Linux program with CR LF ($(cmp "$d/expected.crlf" "$d/win/out" 2>&1 | sed -n "1s/.* differ: //p"))"; fi
  fi
  if [ -f "$d/lin/mom" ] && [ -f "$d/win/mom" ]; then
    compare_mom "$name.mom" "$d/lin/mom" "$d/win/mom"
  else
    fail "$name.mom" "no --mom-out file (Linux: $([ -f "$d/lin/mom" ] && echo yes || echo no), Windows: $([ -f "$d/win/mom" ] && echo yes || echo no))"
  fi
  # The listing (settings, sums, time, errors) holds the same texts.
  if [ -s "$d/lin/listing" ] && [ -f "$d/win/listing" ] &&
     cmp -s <(perl -0777 -pe 's/\r\n/\n/g' "$d/lin/listing") <(perl -0777 -pe 's/\r\n/\n/g' "$d/win/listing"); then
    pass "$name.listing"
  else
    fail "$name.listing" "the listing differs from the Linux run's"
  fi
}

cd "$WORK" || exit 2
for source in "${sources[@]}"; do
  base=$(basename "$source"); name=${base%.*}
  read -r -a args <<< "$(fixture_args "$name")"
  case $source in "$DATA/robustness/"*) name=robustness_$name ;; esac
  d=$WORK/convert/$name

  # b. as on Linux, with CR LF.
  compare_conversion "convert.$name" "$source" "$d" "${args[@]}"
  # The fixture's own expected program, when there is one.
  for exp in "$DATA/$name.expected" "$DATA/$name.up" "$DATA/$name.out" "$DATA/$name.h33"; do
    [ -f "$exp" ] || continue
    to_crlf "$exp" "$d/fixture.crlf"
    if [ -f "$d/win/out" ] && cmp -s "$d/fixture.crlf" "$d/win/out"; then pass "convert.$name.fixture"
    else fail "convert.$name.fixture" "h33host.exe's program is not $(basename "$exp") with CR LF"; fi
    break
  done

  # c. the same source with CR LF line ends.
  to_crlf "$source" "$d/source.crlf"
  convert_one "$WIN_HOST" "$d/win-crlf" "$d/source.crlf" "$d/win-crlf/out" "$d/win-crlf/tmp" "${args[@]}"
  if [ ! -f "$d/win-crlf/out" ]; then
    fail "convert.$name.crlf-source" "no program from the CR LF source (status $(cat "$d/win-crlf/rc"))"
  elif [ -f "$d/win/out" ] && cmp -s "$d/win/out" "$d/win-crlf/out" &&
       [ "$(cat "$d/win-crlf/rc")" = "$(cat "$d/win/rc")" ]; then
    pass "convert.$name.crlf-source"
  else
    fail "convert.$name.crlf-source" "the CR LF source gives another program or status than the LF source"
  fi
  if [ -f "$d/win/mom" ] && [ -f "$d/win-crlf/mom" ]; then
    compare_mom "convert.$name.crlf-source.mom" "$d/win/mom" "$d/win-crlf/mom"
  fi
done

# The real programs beside the project (../shared/realdata, or
# $H33_REALDATA), with feed codes and with plain feeds: larger inputs for
# the same comparison.
REALDATA=${H33_REALDATA:-$SRC/../shared/realdata}
real=()
[ -d "$REALDATA" ] && while IFS= read -r f; do real+=("$f"); done < <(find "$REALDATA" -maxdepth 1 -name '*.src' | sort)
if [ ${#real[@]} -eq 0 ]; then
  echo "SKIPPED realdata: no real programs at $REALDATA"
fi
for source in "${real[@]}"; do
  name=$(basename "$source" .src)
  for coding in ON OFF; do
    compare_conversion "realdata.$name.$coding" "$source" "$WORK/realdata/$name.$coding" \
      --messages OFF --feed-code "$coding"
  done
done
