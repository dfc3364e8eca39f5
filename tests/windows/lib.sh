# Shared part of the Windows tests (sourced by tests/windows/run.sh and
# through it by each check_*.sh): the pass/fail tally, line-end and MOM
# helpers, and the conversion runs that the checks compare.

passed=0
failed=0
# Every check's line goes to $WORK/checks.log; the terminal gets the
# failures only (all of them with H33_WIN_VERBOSE=1), then run.sh's total.
pass() {
  echo "PASS $1" >> "$WORK/checks.log"
  [ "${H33_WIN_VERBOSE:-0}" = 1 ] && echo "PASS $1"
  passed=$((passed + 1))
}
fail() { echo "FAIL $1: $2" | tee -a "$WORK/checks.log"; failed=$((failed + 1)); }
# check NAME WHY-IF-FALSE COMMAND...: PASS when COMMAND succeeds.
check() {
  local name=$1 why=$2; shift 2
  if "$@"; then pass "$name"; else fail "$name" "$why"; fi
}

# Byte-exact line-end conversions (a last line without a line feed stays so).
to_crlf() { perl -pe 's/\n/\r\n/g' "$1" > "$2"; }
from_crlf() { perl -pe 's/\r\n/\n/g' "$1" > "$2"; }

# True when every line feed of FILE is preceded by a carriage return and
# no carriage return stands anywhere else.
all_crlf() { perl -0777 -ne 'exit((/(?<!\r)\n/ || /\r(?!\n)/) ? 1 : 0)' "$1"; }

# Value of MOM variable NAME in a --mom-out file (set mom_NAME {TEXT} or
# set mom_NAME TEXT); empty when absent.
mom_value() {
  perl -ne 'BEGIN{$n=shift} s/\r?\n$//; if (/^set mom_\Q$n\E \{(.*)\}$/ || /^set mom_\Q$n\E (\S*)$/) { print $1; exit }' "$1" "$2"
}

# Runs a wine program quietly; its standard output and error go to the
# given files.  Returns the program's exit status.  What is waited for is
# the program's end; the time limit only stops a program that hangs (124,
# a failure), far beyond any working run on a loaded machine.
# On a loaded machine with many wine programs at once, wine now and then
# starts nothing: no byte on either stream, no file written, at once.
# h33host.exe always says something on one of them, so such a run is made
# once more, and listed in $WORK/wine-restarts (run.sh counts them).
win() {
  local out=$1 err=$2 status; shift 2
  timeout 120 wine "$@" > "$out" 2> "$err"
  status=$?
  if [ "$err" != /dev/null ] && [ ! -s "$err" ] && { [ "$out" = /dev/null ] || [ ! -s "$out" ]; }; then
    echo "status $status, nothing written: $*" >> "$WORK/wine-restarts"
    timeout 120 wine "$@" > "$out" 2> "$err"
    status=$?
  fi
  return $status
}

# Wine's ANSI code page follows the locale a process starts in: LC_ALL=
# ru_RU.UTF-8 gives 1251 (console 866), LC_ALL=fr_FR.UTF-8 gives 1252
# (console 850), whatever the prefix was made with.  Wine asks the C
# library for the locale, and a locale that is not installed would leave it
# reading the command line as ASCII; so LOCPATH names a folder of our own
# in which both names are the C library's built-in C.UTF-8 locale (its
# characters are all wine takes from it): no locale need be generated.
# code_page_locales FOLDER makes that folder (code_page_locpath names it);
# false with locale_problem set when the system has no C.UTF-8 folder.
code_page_locales() {
  local candidate c_utf8=""
  for candidate in /usr/lib/locale/C.utf8 /usr/lib/locale/C.UTF-8; do
    [ -d "$candidate" ] && { c_utf8=$candidate; break; }
  done
  if [ -z "$c_utf8" ]; then
    locale_problem="no C.UTF-8 locale folder in /usr/lib/locale to name ru_RU.UTF-8 and fr_FR.UTF-8 after"
    return 1
  fi
  mkdir -p "$1"
  ln -sfn "$c_utf8" "$1/ru_RU.UTF-8"
  ln -sfn "$c_utf8" "$1/fr_FR.UTF-8"
  code_page_locpath=$1
}

# on_code_page LOCALE OUT ERR PROGRAM ARGS...: runs a wine program as win
# does, with wine's ANSI code page that of LOCALE (after code_page_locales).
on_code_page() {
  local locale=$1 out=$2 err=$3; shift 3
  timeout 120 env LOCPATH="$code_page_locpath" LC_ALL="$locale" wine "$@" > "$out" 2> "$err"
}

# Extra options of a fixture: tests/data/NAME.args holds `convert` options
# (one line, e.g. "--seqno 1 --feed-code OFF") when the fixture needs them.
fixture_args() {
  [ -f "$DATA/$1.args" ] && tr '\n' ' ' < "$DATA/$1.args"
  return 0
}

# convert_one HOST DIR SOURCE DEST TEMPDIR ARGS...: runs `HOST convert`
# and leaves DIR/{mom,listing,stdout,stderr,rc}.  Paths are passed to the
# Windows program as they are: wine resolves "/x/y" on the Z: drive (the
# Unix root), so both programs see the same texts (and log the same paths).
convert_one() {
  local host=$1 dir=$2 source=$3 dest=$4 temp=$5; shift 5
  mkdir -p "$dir" "$temp"
  local rc
  if [ "${host##*.}" = exe ]; then
    win "$dir/stdout" "$dir/stderr" "$host" --mom-out "$dir/mom" --listing "$dir/listing" \
        convert --temp-dir "$temp" "$@" "$source" "$dest"
    rc=$?
  else
    "$host" --mom-out "$dir/mom" --listing "$dir/listing" \
        convert --temp-dir "$temp" "$@" "$source" "$dest" > "$dir/stdout" 2> "$dir/stderr"
    rc=$?
  fi
  echo "$rc" > "$dir/rc"
}

compare_mom() {
  local name=$1 lin=$2 win=$3 v a b diffs=""
  for v in valtor_error valtor_time valtor_time2 SUMX SUMY SUMZ; do
    a=$(mom_value "$v" "$lin"); b=$(mom_value "$v" "$win")
    if [ -z "$a" ]; then diffs="$diffs $v missing in the Linux run;"
    elif [ "$a" != "$b" ]; then diffs="$diffs $v Linux '$a' Windows '$b';"; fi
  done
  if [ -z "$diffs" ]; then pass "$name"; else fail "$name" "${diffs# }"; fi
}

# Same bytes once CR LF is read as LF and the dates of the run log's start
# and end lines are blanked.
same_log() {
  local a=$1 b=$2 norm='s/\r\n/\n/g; s/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/DATE/g'
  cmp -s <(perl -0777 -pe "$norm" "$a") <(perl -0777 -pe "$norm" "$b")
}

# The conversion inputs into the array `sources`: the fixtures, the
# robustness sources, the line-end cases and two long sources made here.
list_conversion_sources() {
  sources=()
  if [ -d "$DATA" ]; then
    while IFS= read -r f; do sources+=("$f"); done < <(
      find "$DATA" -maxdepth 1 -type f \( -name 'convert_*' -o -name 'entry_*' \) \
        -name '*.ptp' | sort)
  fi
  if [ ${#sources[@]} -eq 0 ]; then
    fail convert.fixtures "no conversion fixtures (tests/data/convert_*.ptp, entry_*.ptp)"
  fi
  # The robustness sources (odd coordinates, feed limits, CR-only line ends,
  # a lone "%"), then line-end cases of our own: long lines, a last line
  # without a line end, the END marker, empty lines, an empty source,
  # Windows-1251 header bytes.
  while IFS= read -r f; do sources+=("$f"); done < <(find "$DATA/robustness" -maxdepth 1 -name "*.ptp" 2>/dev/null | sort)
  while IFS= read -r f; do sources+=("$f"); done < <(find "$SRC/tests/windows/data" -maxdepth 1 -name "*.ptp" 2>/dev/null | sort)
  # Two long sources made here, so that CR LF pairs fall on every position of
  # the read buffers (on disk and in the reader) in their CR LF copies: 6000
  # blocks of 23 characters (25 bytes with CR LF, prime to any power of two),
  # and 6000 blocks of lengths 5 to 99 in a fixed pseudo-random order.
  mkdir -p "$WORK/made"
  perl -e 'print "LINE ENDS: MANY EQUAL BLOCKS\n%\n"; for $i (1..6000) { printf "N%03dG01X%04dY-%04dF1500\n", $i % 1000, $i % 9973, ($i * 7) % 9973 }' \
    > "$WORK/made/lines_many_equal.ptp"
  perl -e 'print "LINE ENDS: MANY VARIED BLOCKS\n%\n"; $r = 12345;
    for $i (1..6000) { $r = ($r * 1103515245 + 12345) % 2147483648; $n = 5 + ($r >> 8) % 95;
      $b = sprintf "N%03dG01X%d", $i % 1000, 1 + $i % 97; $b .= "Y" . (($i * 13) % 89 + 1) while length($b) < $n; print substr($b, 0, $n), "\n" }' \
    > "$WORK/made/lines_many_varied.ptp"
  sources+=("$WORK/made/lines_many_equal.ptp" "$WORK/made/lines_many_varied.ptp")

  # compare_conversion NAME SOURCE DIR ARGS...: converts SOURCE with both
  # programs into DIR/lin and DIR/win (convert options ARGS) and checks the
}
