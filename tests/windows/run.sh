#!/usr/bin/env bash
# Windows tests: the mingw-w64 build in BUILD_DIR, run under wine.
#
#   bash tests/windows/run.sh BUILD_DIR
#
# BUILD_DIR is the result of `make windows` (build-win).  The script
#   a. checks the format, export and import tables of the plug-in DLLs and
#      that no image needs the compiler's run-time DLLs (objdump -p);
#   b. converts every end-to-end fixture, robustness source, line-end case
#      of tests/windows/data, real program (../shared/realdata) and
#      generated program (h33gen) with h33host.exe and compares the program
#      byte for byte with the Linux result written with CR LF line ends,
#      the exit status, the MOM results (times, check sums) and the listing
#      with the Linux run's; failed conversions and the interactive
#      conversion likewise;
#   c. converts a CR LF copy of each fixture: the same as from the LF one;
#   d. checks that "n33.log" is appended with CR LF line ends and otherwise
#      holds the Linux log's texts;
#   e. drives kesvan through action files against wine's registry, and
#      compares its sessions with the Linux ones (file-backed store).
# The Linux reference is the h33host (and h33gen) in $H33_LINUX_BIN (a bin/
# directory) when that is set, else a Linux build made here in
# BUILD_DIR/linux-ref.  H33_REALDATA names the real programs' folder,
# H33_WIN_CASES the number of generated programs (200).
#
# One line per check, "PASS name" or "FAIL name: why", then "N passed,
# M failed"; the exit status is 1 when anything failed, 2 on bad usage.
set -u

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: bash tests/windows/run.sh BUILD_DIR" >&2
  exit 2
fi

BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BIN=$BUILD/bin
DATA=$SRC/tests/data
WORK=$BUILD/wintest
OBJDUMP=${OBJDUMP:-x86_64-w64-mingw32-objdump}

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$BUILD/wineprefix
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
# No program may wait for a key: boxes that wait for Enter on a terminal are
# acknowledged at once when standard input is not one.
exec < /dev/null

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
# check NAME WHY-IF-FALSE COMMAND...: PASS when COMMAND succeeds.
check() {
  local name=$1 why=$2; shift 2
  if "$@"; then pass "$name"; else fail "$name" "$why"; fi
}

for tool in wine wineboot wineserver "$OBJDUMP" cmp perl cmake; do
  command -v "$tool" >/dev/null || { echo "Windows tests SKIPPED: $tool is not installed"; exit 0; }
done

rm -rf "$WORK"
mkdir -p "$WORK"

# ---------------------------------------------------------------- helpers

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
# given files.  Returns the program's exit status.
win() {
  local out=$1 err=$2; shift 2
  timeout 120 wine "$@" > "$out" 2> "$err"
}

# ------------------------------------------------------- wine prefix
echo "wine prefix $WINEPREFIX (fresh)"
wineserver -k >/dev/null 2>&1
rm -rf "$WINEPREFIX"
if ! timeout 600 wineboot -i > "$WORK/wineboot.log" 2>&1; then
  fail wine.prefix "wineboot -i failed (see $WORK/wineboot.log)"
fi
wineserver -w >/dev/null 2>&1
# One wine server for the whole run (started here, stopped at the end), so
# that no program ever meets a server that is shutting down after an idle
# moment.
wineserver -p
trap 'wineserver -k >/dev/null 2>&1' EXIT

# ------------------------------------------------------- a. DLL tables

# Lowercased names of the DLLs that IMAGE imports, sorted, one a line.
imports_of() {
  "$OBJDUMP" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r' | sort -u
}
# Names that IMAGE exports, sorted, one a line.
exports_of() {
  "$OBJDUMP" -p "$1" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { t = 1; next }
    t && /^[[:space:]]*\[[[:space:]]*[0-9]+\]/ { print $NF; next }
    t && !/^[[:space:]]*$/ { t = 0 }' | sort
}
# Imports that are not in the allowed list (one a line on stdout).
extra_imports() {
  local image=$1; shift
  local allowed=" $* "
  imports_of "$image" | while read -r dll; do
    case $dll in
      api-ms-win-crt-*.dll) ;;
      *) case $allowed in *" $dll "*) ;; *) echo "$dll" ;; esac ;;
    esac
  done
}

check_dll() {
  local name=$1 exports=$2; shift 2
  local image=$BIN/$name
  if [ ! -f "$image" ]; then
    fail "dll.$name.exports" "$image was not built"
    fail "dll.$name.imports" "$image was not built"
    return
  fi
  # A 64-bit Windows DLL.
  if "$OBJDUMP" -f "$image" | grep -q 'file format pei-x86-64' &&
     "$OBJDUMP" -p "$image" | sed -n '/^Characteristics/,/^$/p' | grep -q '^[[:space:]]*DLL$'; then
    pass "dll.$name.format"
  else
    fail "dll.$name.format" "not a 64-bit Windows DLL: $("$OBJDUMP" -f "$image" | sed -n 's/.*file format //p')"
  fi
  local got want
  got=$(exports_of "$image" | tr '\n' ' ')
  want=$(printf '%s\n' $exports | sort | tr '\n' ' ')
  if [ "$got" = "$want" ]; then pass "dll.$name.exports"
  else fail "dll.$name.exports" "exports [${got% }], expected [${want% }]"; fi
  local extra
  extra=$(extra_imports "$image" "$@" | tr '\n' ' ')
  local all
  all=$(imports_of "$image" | tr '\n' ' ')
  if [ -n "$extra" ]; then
    fail "dll.$name.imports" "imports [${all% }]: not allowed [${extra% }]"
  else
    # The host's DLLs must really be imported (the plug-in links against
    # them rather than carrying a copy).
    local need missing=""
    for need in "$@"; do
      case $need in lib*.dll|advapi32.dll) case " $all " in *" $need "*) ;; *) missing="$missing $need" ;; esac ;; esac
    done
    if [ -n "$missing" ]; then fail "dll.$name.imports" "imports [${all% }]: missing [${missing# }]"
    else pass "dll.$name.imports"; fi
  fi
}

CRT="kernel32.dll msvcrt.dll"
check_dll valtor.dll "ufusr ufusr_ask_unload" libufun.dll libugopenint.dll $CRT
check_dll kesvan.dll "ufusr ufusr_ask_unload ufusr_cleanup" libufun.dll libugopenint.dll advapi32.dll $CRT

# The host's own DLLs and h33host.exe: nothing from the compiler's run time
# (libstdc++-6.dll, libgcc_s_*.dll, libwinpthread-1.dll) may be needed.
for image in libufun.dll libugopenint.dll h33host.exe; do
  if [ ! -f "$BIN/$image" ]; then
    fail "image.$image.runtime" "$BIN/$image was not built"
    continue
  fi
  bad=$(imports_of "$BIN/$image" | grep -E '^(libstdc\+\+|libgcc|libwinpthread)' | tr '\n' ' ')
  if [ -n "$bad" ]; then fail "image.$image.runtime" "needs the compiler's run time: ${bad% }"
  else pass "image.$image.runtime"; fi
done

# ------------------------------------------------------- Linux reference
LINUX_BIN=${H33_LINUX_BIN:-}
if [ -z "$LINUX_BIN" ]; then
  LINUX_BIN=$BUILD/linux-ref/bin
  echo "Linux reference build in $BUILD/linux-ref"
  if ! { cmake -S "$SRC" -B "$BUILD/linux-ref" -DH33_TESTS=OFF -DCMAKE_BUILD_TYPE=Release &&
         cmake --build "$BUILD/linux-ref" -j "$(nproc 2>/dev/null || echo 2)"; } > "$WORK/linux-ref.log" 2>&1; then
    # An older h33host left in linux-ref/bin is no reference.
    rm -f "$LINUX_BIN/h33host"
    fail linux.reference "the Linux reference build failed (see $WORK/linux-ref.log)"
  fi
fi
LINUX_HOST=$LINUX_BIN/h33host
WIN_HOST=$BIN/h33host.exe

have_hosts=1
if [ ! -x "$LINUX_HOST" ]; then fail linux.host "no Linux h33host at $LINUX_HOST"; have_hosts=0; fi
if [ ! -f "$WIN_HOST" ]; then fail windows.h33host "$WIN_HOST was not built"; have_hosts=0; fi

# ------------------------------------------------------- b, c, d. conversion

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

if [ $have_hosts -eq 1 ]; then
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
    if [ -z "$why" ]; then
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
      echo "(${options[*]}): ${why# }" > "$g/$name.result"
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

  # Interactive conversion (started outside the machining application): the
  # file box names the source, the program goes to SOURCE_n33.up.
  i=$WORK/interactive
  mkdir -p "$i/lin" "$i/win"
  for side in lin win; do cp "$f/src.ptp" "$i/$side/p1.ptp"; done
  "$LINUX_HOST" --module 1 --filebox "$i/lin/p1.ptp" --menu 100,1200,50,5,100,5,1 \
    --listing "$i/lin/listing" valtor > /dev/null 2>&1 < /dev/null
  echo $? > "$i/lin/rc"
  win /dev/null "$i/win/stderr" "$WIN_HOST" --module 1 --filebox "$i/win/p1.ptp" --menu 100,1200,50,5,100,5,1 \
    --listing "$i/win/listing" valtor < /dev/null
  echo $? > "$i/win/rc"
  if [ ! -s "$i/lin/p1.ptp_n33.up" ]; then
    fail interactive.program "the Linux run wrote no p1.ptp_n33.up (status $(cat "$i/lin/rc"))"
  elif [ ! -f "$i/win/p1.ptp_n33.up" ]; then
    fail interactive.program "h33host.exe wrote no p1.ptp_n33.up (status $(cat "$i/win/rc"))"
  else
    to_crlf "$i/lin/p1.ptp_n33.up" "$i/expected.crlf"
    check interactive.program "p1.ptp_n33.up is not the Linux program with CR LF" cmp -s "$i/expected.crlf" "$i/win/p1.ptp_n33.up"
  fi
  # The listing names the files; with the directories made equal it is the
  # Linux listing.
  if [ -s "$i/lin/listing" ] && [ -f "$i/win/listing" ] &&
     cmp -s <(perl -0777 -pe 's/\r\n/\n/g' "$i/lin/listing") \
            <(perl -0777 -pe 's/\r\n/\n/g; s{\Q'"$i"'/win/\E}{'"$i"'/lin/}g' "$i/win/listing"); then
    pass interactive.listing
  else
    fail interactive.listing "the listing differs from the Linux run's"
  fi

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
fi

# ------------------------------------------------------- e. kesvan and the registry

KEY='HKCU\Software\Unigraphics Solutions\valtor'

# Text of registry value NAME from `reg query` output in FILE.
reg_value() {
  perl -ne 'BEGIN{$n=shift} s/\r?\n$//; if (/^\s+\Q$n\E\s+REG_SZ\s+(.*)$/) { print $1; exit }' "$1" "$2"
}

# Checks the five stored texts against want_ID … want_PARAM.
check_store() {
  local name=$1 file=$2 v want got n
  for v in ID VALTOR UG_POST CAVITY PARAM; do
    want=want_$v
    got=$(reg_value "$v" "$file")
    if [ "$got" = "${!want}" ]; then pass "$name.$v"
    else fail "$name.$v" "reg query gives '$got', expected '${!want}'"; fi
  done
  n=$(grep -c 'REG_SZ' "$file" || true)
  if [ "$n" = 5 ]; then pass "$name.count"
  else fail "$name.count" "the key holds $n REG_SZ values, expected 5"; fi
}

# The values the last `show` of a transcript gives its items, as
# "ITEM=VALUE" words in the order of the list ITEMS.
shown_values() {
  local file=$1; shift
  perl -ne '
    BEGIN { @want = split / /, shift; }
    s/\r?\n$//;
    if (/^\[dialog\] > show/) { %v = (); }
    if (/^\[dialog\] (\S+) \S+ (?:\S+ )*?value=(\S+)/) { $v{$1} = $2; }
    END { print join(" ", map { "$_=" . (exists $v{$_} ? $v{$_} : "?") } @want); }' "$*" "$file"
}

DIALOG_ITEMS="OPTION_DRIVE MACHINE SPEED_LIMIT FEED_MAX ACCEL MAXFX MAXFY MAXFZ MAXFPX MAXFPY MAXFPZ MAXAX MAXAY MAXAZ FEED_Z_UP FEED_Z_DOWN TOGGLE_SYM TOGGLE_TOOL TOGGLE_TOOL_CHANGE TOGGLE_SPINDLE OPTION_SPINDLE OPTION_CIRCLE MIN_ARC_RADIUS MIN_ARC_LENGTH OPTION_END OPTION_END_SYMBOL RADIO_FORMAT_H33"

check_shown() {
  local name=$1 file=$2 want=$3 got
  got=$(shown_values "$file" $DIALOG_ITEMS)
  if [ "$got" = "$want" ]; then pass "$name"
  else fail "$name" "the dialog shows [$got], expected [$want]"; fi
}

DEFAULTS_SHOWN="OPTION_DRIVE=0 MACHINE=5 SPEED_LIMIT=100 FEED_MAX=1200 ACCEL=50 MAXFX=1200 MAXFY=1200 MAXFZ=1200 MAXFPX=300 MAXFPY=300 MAXFPZ=300 MAXAX=100 MAXAY=100 MAXAZ=100 FEED_Z_UP=350 FEED_Z_DOWN=350 TOGGLE_SYM=0 TOGGLE_TOOL=0 TOGGLE_TOOL_CHANGE=0 TOGGLE_SPINDLE=1 OPTION_SPINDLE=1 OPTION_CIRCLE=0 MIN_ARC_RADIUS=0.1 MIN_ARC_LENGTH=0.03 OPTION_END=3 OPTION_END_SYMBOL=1 RADIO_FORMAT_H33=0"

if [ -f "$BIN/kesvan.dll" ] && [ -f "$WIN_HOST" ] && [ -f "$SRC/examples/kesvan.dlg" ]; then
  cd "$WORK" || exit 2
  d=$WORK/kesvan
  mkdir -p "$d/post"
  cp "$SRC/examples/kesvan.dlg" "$d/post/"
  printf 'show\nok\n' > "$d/show-ok.act"
  printf 'show\ncancel\n' > "$d/show-cancel.act"
  kesvan() {   # kesvan RUN ACTIONS: one call of kesvan.dll's ufusr
    win "$d/$1.stdout" "$d/$1.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" \
        --dialog "$2" --mom-out "$d/$1.mom" --transcript "$d/$1.transcript" kesvan
  }
  reg_query() { wine reg query "$KEY" > "$1" 2>&1; }

  # No key yet: the dialog shows the defaults; accepting stores them.
  wine reg delete "$KEY" /f > /dev/null 2>&1
  if reg_query "$d/reg0"; then fail kesvan.fresh-prefix "the key exists before the first run"; fi
  kesvan first "$d/show-ok.act"
  check_shown kesvan.first.defaults-shown "$d/first.transcript" "$DEFAULTS_SHOWN"
  if [ "$(mom_value case_button "$d/first.mom")" = UF_UI_OK ]; then pass kesvan.first.accepted
  else fail kesvan.first.accepted "mom_case_button is '$(mom_value case_button "$d/first.mom")', expected UF_UI_OK"; fi
  reg_query "$d/reg1"
  want_ID="0 5"
  want_VALTOR="100.00 1200.00 50.00"
  want_UG_POST="1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00"
  want_CAVITY="350.00 350.00"
  want_PARAM="0 0 0 1 1 0 0.10 0.03 30 1 0"
  check_store kesvan.saved-defaults "$d/reg1"

  # The next run fills the dialog from the store: put other texts into all
  # five values and look at what the dialog shows; accepting writes them
  # back in the store's own format.
  wine reg add "$KEY" /v ID /t REG_SZ /d "2 3" /f > /dev/null 2>&1
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d "110.5 1100 60" /f > /dev/null 2>&1
  wine reg add "$KEY" /v UG_POST /t REG_SZ /d "1000 1001 1002 200 201 202 90 91 92.25" /f > /dev/null 2>&1
  wine reg add "$KEY" /v CAVITY /t REG_SZ /d "340 341" /f > /dev/null 2>&1
  wine reg add "$KEY" /v PARAM /t REG_SZ /d "0 1 1 0 0 2 0.25 0.05 2 2 1" /f > /dev/null 2>&1
  kesvan second "$d/show-ok.act"
  check_shown kesvan.stored-shown "$d/second.transcript" "OPTION_DRIVE=2 MACHINE=3 SPEED_LIMIT=110.5 FEED_MAX=1100 ACCEL=60 MAXFX=1000 MAXFY=1001 MAXFZ=1002 MAXFPX=200 MAXFPY=201 MAXFPZ=202 MAXAX=90 MAXAY=91 MAXAZ=92.25 FEED_Z_UP=340 FEED_Z_DOWN=341 TOGGLE_SYM=0 TOGGLE_TOOL=1 TOGGLE_TOOL_CHANGE=1 TOGGLE_SPINDLE=0 OPTION_SPINDLE=0 OPTION_CIRCLE=2 MIN_ARC_RADIUS=0.25 MIN_ARC_LENGTH=0.05 OPTION_END=2 OPTION_END_SYMBOL=2 RADIO_FORMAT_H33=1"
  reg_query "$d/reg2"
  want_ID="2 3"
  want_VALTOR="110.50 1100.00 60.00"
  want_UG_POST="1000.00 1001.00 1002.00 200.00 201.00 202.00 90.00 91.00 92.25"
  want_CAVITY="340.00 341.00"
  want_PARAM="0 1 1 0 0 2 0.25 0.05 2 2 1"
  check_store kesvan.saved-again "$d/reg2"

  # An unreadable value: the dialog shows the defaults and the key goes.
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d abc /f > /dev/null 2>&1
  kesvan third "$d/show-cancel.act"
  check_shown kesvan.bad-value.defaults-shown "$d/third.transcript" "$DEFAULTS_SHOWN"
  if reg_query "$d/reg3"; then
    fail kesvan.bad-value.key-deleted "reg query still finds the key after the failed load"
  else
    pass kesvan.bad-value.key-deleted
  fi
  # A cancelled dialog stores nothing.
  if [ "$(mom_value case_button "$d/third.mom")" = UF_UI_CANCEL ]; then pass kesvan.third.cancelled
  else fail kesvan.third.cancelled "mom_case_button is '$(mom_value case_button "$d/third.mom")', expected UF_UI_CANCEL"; fi

  # The post directory in Windows' own spelling, ending with a backslash.
  zpost="Z:$(printf '%s' "$d/post/" | tr '/' '\\')"
  win "$d/backslash.stdout" "$d/backslash.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$zpost" \
      --dialog "$d/show-cancel.act" --mom-out "$d/backslash.mom" kesvan
  got=$(mom_value case_button "$d/backslash.mom")
  if [ "$got" = UF_UI_CANCEL ] && grep -q '^\[dialog\] > show' "$d/backslash.stderr"; then
    pass kesvan.post-dir-backslash
  else
    fail kesvan.post-dir-backslash "with UGII_CAM_POST_DIR=$zpost the dialog did not run (case_button '$got')"
  fi

  # The same dialog sessions on Linux (its file-backed store in a
  # configuration directory of its own) and on Windows (the registry): the
  # same MOM results and the same transcripts, run after run.
  if [ -x "$LINUX_HOST" ]; then
    wine reg delete "$KEY" /f > /dev/null 2>&1
    c=$WORK/kesvan-same
    mkdir -p "$c/lin" "$c/win" "$c/config"
    printf 'show\nok\n' > "$c/1.act"
    printf 'select OPTION_DRIVE 1\nset SPEED_LIMIT 110.5\nset ACCEL 60\nselect OPTION_DRIVE 3\nset MAXFX 1000.25\nset FEED_Z_DOWN 341\ntoggle TOGGLE_TOOL 1\nselect OPTION_CIRCLE 2\nselect OPTION_END 2\nselect RADIO_FORMAT_H33 1\nshow\nok\n' > "$c/2.act"
    printf 'show\ncancel\n' > "$c/3.act"
    printf 'select MACHINE 3\nshow\nok\n' > "$c/4.act"
    printf 'show\nback\n' > "$c/5.act"
    for run in 1 2 3 4 5; do
      XDG_CONFIG_HOME=$c/config "$LINUX_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$c/$run.act" \
        --mom-out "$c/lin/$run.mom" --transcript "$c/lin/$run.transcript" kesvan > "$c/lin/$run.stdout" 2> "$c/lin/$run.stderr"
      echo $? > "$c/lin/$run.rc"
      win "$c/win/$run.stdout" "$c/win/$run.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$c/$run.act" \
        --mom-out "$c/win/$run.mom" --transcript "$c/win/$run.transcript" kesvan
      echo $? > "$c/win/$run.rc"
      if [ ! -s "$c/lin/$run.mom" ]; then
        fail "kesvan.same-as-linux.$run" "the Linux run wrote no MOM variables (status $(cat "$c/lin/$run.rc"))"
      elif [ "$(cat "$c/lin/$run.rc")" != "$(cat "$c/win/$run.rc")" ]; then
        fail "kesvan.same-as-linux.$run" "exit status Linux $(cat "$c/lin/$run.rc"), Windows $(cat "$c/win/$run.rc")"
      elif ! cmp -s <(perl -pe 's/\r\n/\n/' "$c/lin/$run.mom") <(perl -pe 's/\r\n/\n/' "$c/win/$run.mom"); then
        fail "kesvan.same-as-linux.$run" "the MOM variables differ: $(diff <(perl -pe 's/\r\n/\n/' "$c/lin/$run.mom") <(perl -pe 's/\r\n/\n/' "$c/win/$run.mom") | grep '^[<>]' | head -2 | tr '\n' ' ')"
      elif ! cmp -s <(perl -pe 's/\r\n/\n/' "$c/lin/$run.transcript") <(perl -pe 's/\r\n/\n/' "$c/win/$run.transcript"); then
        fail "kesvan.same-as-linux.$run" "the transcripts differ: $(diff <(perl -pe 's/\r\n/\n/' "$c/lin/$run.transcript") <(perl -pe 's/\r\n/\n/' "$c/win/$run.transcript") | grep '^[<>]' | head -2 | tr '\n' ' ')"
      else
        pass "kesvan.same-as-linux.$run"
      fi
      if [ $run = 2 ]; then
        # The session really changed the store.
        wine reg query "$KEY" > "$c/reg2" 2>&1
        got="$(reg_value VALTOR "$c/reg2") | $(reg_value UG_POST "$c/reg2")"
        want="110.50 1200.00 60.00 | 1000.25 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00"
        if [ "$got" = "$want" ]; then pass kesvan.session.saved
        else fail kesvan.session.saved "VALTOR | UG_POST hold [$got], expected [$want]"; fi
      fi
    done
    # What the two stores hold at the end.
    wine reg query "$KEY" > "$c/reg" 2>&1
    store="$c/config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"
    diffs=""
    for v in ID VALTOR UG_POST CAVITY PARAM; do
      a=$(tr -d '\0' < "$store/$v" 2>/dev/null); b=$(reg_value "$v" "$c/reg")
      [ -n "$a" ] && [ "$a" = "$b" ] || diffs="$diffs $v Linux '$a' Windows '$b';"
    done
    if [ -z "$diffs" ]; then pass kesvan.same-as-linux.store
    else fail kesvan.same-as-linux.store "${diffs# }"; fi

    # Every example action file, each from an empty store, then `show` of
    # what it left: the same on both systems.
    for act in "$SRC"/examples/dialog/*.act; do
      [ -f "$act" ] || continue
      an=$(basename "$act" .act)
      e=$WORK/kesvan-examples/$an
      mkdir -p "$e/lin" "$e/win" "$e/config"
      wine reg delete "$KEY" /f > /dev/null 2>&1
      printf 'show\ncancel\n' > "$e/after.act"
      why=""
      for step in "$act" "$e/after.act"; do
        sn=$(basename "$step" .act)
        XDG_CONFIG_HOME=$e/config "$LINUX_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$step" \
          --mom-out "$e/lin/$sn.mom" --transcript "$e/lin/$sn.transcript" kesvan > /dev/null 2>&1 < /dev/null
        lrc=$?
        win /dev/null /dev/null "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$step" \
          --mom-out "$e/win/$sn.mom" --transcript "$e/win/$sn.transcript" kesvan < /dev/null
        wrc=$?
        [ "$lrc" = "$wrc" ] || why="$why $sn: status Linux $lrc, Windows $wrc;"
        [ -s "$e/lin/$sn.mom" ] || why="$why $sn: no MOM variables from Linux;"
        cmp -s <(perl -pe 's/\r\n/\n/' "$e/lin/$sn.mom") <(perl -pe 's/\r\n/\n/' "$e/win/$sn.mom" 2>/dev/null) ||
          why="$why $sn: MOM variables differ;"
        cmp -s <(perl -pe 's/\r\n/\n/' "$e/lin/$sn.transcript") <(perl -pe 's/\r\n/\n/' "$e/win/$sn.transcript" 2>/dev/null) ||
          why="$why $sn: transcripts differ;"
      done
      if [ -z "$why" ]; then pass "kesvan.example.$an"; else fail "kesvan.example.$an" "${why# } (files in $e)"; fi
    done
  fi
else
  why=""
  [ -f "$BIN/kesvan.dll" ] || why="$why kesvan.dll not built;"
  [ -f "$WIN_HOST" ] || why="$why h33host.exe not built;"
  [ -f "$SRC/examples/kesvan.dlg" ] || why="$why examples/kesvan.dlg missing;"
  fail kesvan.registry "${why# }"
fi

cd "$SRC" || true
wineserver -k >/dev/null 2>&1
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
