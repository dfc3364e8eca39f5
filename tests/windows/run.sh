#!/usr/bin/env bash
# Windows tests: the mingw-w64 build in BUILD_DIR, run under wine.
#
#   bash tests/windows/run.sh BUILD_DIR
#
# BUILD_DIR is the result of `make windows` (build-win).  The script
#   a. checks the export and import tables of the four DLLs (objdump -p);
#   b. converts every end-to-end fixture with h33host.exe and compares the
#      program byte for byte with the Linux result written with CR LF line
#      ends, and the MOM results (time, check sums) with the Linux run's;
#   c. converts a CR LF copy of each source: same program as from the LF one;
#   d. checks that "n33.log" is appended with CR LF line ends;
#   e. drives kesvan through action files against wine's registry.
# The Linux reference is the h33host in $H33_LINUX_BIN (a bin/ directory)
# when that is set, else a Linux build made here in BUILD_DIR/linux-ref.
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

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
# check NAME WHY-IF-FALSE COMMAND...: PASS when COMMAND succeeds.
check() {
  local name=$1 why=$2; shift 2
  if "$@"; then pass "$name"; else fail "$name" "$why"; fi
}

for tool in wine "$OBJDUMP" cmp od; do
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
  perl -ne 'BEGIN{$n=shift} s/\r?\n$//; if (/^set mom_\Q$n\E \{(.*)\}$/ || /^set mom_\Q$n\E (\S*)$/) { print $1; exit }' "$2" "$1"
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
    echo "Linux reference build failed (see $WORK/linux-ref.log)"
  fi
fi
LINUX_HOST=$LINUX_BIN/h33host
WIN_HOST=$BIN/h33host.exe

have_hosts=1
if [ ! -x "$LINUX_HOST" ]; then fail linux.reference "no Linux h33host at $LINUX_HOST"; have_hosts=0; fi
if [ ! -f "$WIN_HOST" ]; then fail windows.h33host "$WIN_HOST was not built"; have_hosts=0; fi

# ------------------------------------------------------- b, c, d. conversion

# Options of a fixture: tests/data/NAME.args holds extra h33host options
# (one line) when the fixture needs them.
fixture_args() {
  local f
  for f in "$DATA/$1.args" "$DATA/$1.opts"; do
    [ -f "$f" ] && { tr '\n' ' ' < "$f"; return; }
  done
}

# convert_one HOST OUTDIR SRC NAME ARGS...: runs `convert` into OUTDIR with
# its own temporary directory; leaves OUTDIR/{out,mom,stdout,stderr,rc}.
convert_one() {
  local host=$1 dir=$2 source=$3; shift 3
  mkdir -p "$dir/tmp"
  local rc
  if [ "${host##*.}" = exe ]; then
    win "$dir/stdout" "$dir/stderr" "$host" --temp-dir "$dir/tmp" --mom-out "$dir/mom" "$@" convert "$source" "$dir/out"
    rc=$?
  else
    "$host" --temp-dir "$dir/tmp" --mom-out "$dir/mom" "$@" convert "$source" "$dir/out" > "$dir/stdout" 2> "$dir/stderr"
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

sources=()
if [ -d "$DATA" ]; then
  while IFS= read -r f; do sources+=("$f"); done < <(
    find "$DATA" -maxdepth 1 -type f \( -name 'convert_*' -o -name 'entry_*' \) \
      \( -name '*.ptp' -o -name '*.src' -o -name '*.nc' \) | sort)
fi
if [ ${#sources[@]} -eq 0 ]; then
  fail convert.fixtures "no conversion fixtures (tests/data/convert_*.ptp, entry_*.ptp)"
fi

if [ $have_hosts -eq 1 ]; then
  for source in "${sources[@]}"; do
    base=$(basename "$source"); name=${base%.*}
    read -r -a args <<< "$(fixture_args "$name")"
    d=$WORK/convert/$name
    convert_one "$LINUX_HOST" "$d/lin" "$source" "${args[@]}"
    convert_one "$WIN_HOST" "$d/win" "$source" "${args[@]}"
    lrc=$(cat "$d/lin/rc"); wrc=$(cat "$d/win/rc")

    # b. program: the Linux bytes with CR LF.
    if [ "$lrc" != "$wrc" ]; then
      fail "convert.$name.status" "exit status Linux $lrc, Windows $wrc"
    else
      pass "convert.$name.status"
    fi
    if [ -f "$d/lin/out" ]; then
      to_crlf "$d/lin/out" "$d/expected.crlf"
      if [ ! -f "$d/win/out" ]; then fail "convert.$name.program" "h33host.exe wrote no program (exit $wrc)"
      elif cmp -s "$d/expected.crlf" "$d/win/out"; then pass "convert.$name.program"
      else fail "convert.$name.program" "differs from the Linux program with CR LF: $(cmp "$d/expected.crlf" "$d/win/out" 2>&1 | head -1)"; fi
      # The fixture's own expected program, when there is one.
      for exp in "$DATA/$name.expected" "$DATA/$name.up" "$DATA/$name.out" "$DATA/$name.h33"; do
        [ -f "$exp" ] || continue
        to_crlf "$exp" "$d/fixture.crlf"
        if cmp -s "$d/fixture.crlf" "$d/win/out"; then pass "convert.$name.fixture"
        else fail "convert.$name.fixture" "differs from $(basename "$exp") with CR LF"; fi
        break
      done
    elif [ -f "$d/win/out" ]; then
      fail "convert.$name.program" "Windows wrote a program, Linux did not"
    else
      pass "convert.$name.program"
    fi
    if [ -f "$d/lin/mom" ] && [ -f "$d/win/mom" ]; then
      compare_mom "convert.$name.mom" "$d/lin/mom" "$d/win/mom"
    else
      fail "convert.$name.mom" "no --mom-out file (Linux: $( [ -f "$d/lin/mom" ] && echo yes || echo no), Windows: $( [ -f "$d/win/mom" ] && echo yes || echo no))"
    fi

    # c. the same source with CR LF line ends.
    to_crlf "$source" "$d/source.crlf"
    convert_one "$WIN_HOST" "$d/win-crlf" "$d/source.crlf" "${args[@]}"
    if [ -f "$d/win/out" ] && [ -f "$d/win-crlf/out" ] && cmp -s "$d/win/out" "$d/win-crlf/out"; then
      pass "convert.$name.crlf-source"
    elif [ ! -f "$d/win/out" ] && [ ! -f "$d/win-crlf/out" ]; then
      pass "convert.$name.crlf-source"
    else
      fail "convert.$name.crlf-source" "the CR LF source gives another program than the LF source"
    fi
  done

  # d. n33.log appended with CR LF: two runs into one temporary directory.
  if [ ${#sources[@]} -gt 0 ]; then
    source=${sources[0]}
    d=$WORK/log
    mkdir -p "$d/tmp"
    win "$d/1.stdout" "$d/1.stderr" "$WIN_HOST" --temp-dir "$d/tmp" convert "$source" "$d/out1"
    win "$d/2.stdout" "$d/2.stderr" "$WIN_HOST" --temp-dir "$d/tmp" convert "$source" "$d/out2"
    log=$d/tmp/n33.log
    if [ ! -s "$log" ]; then
      fail log.crlf "no n33.log in the --temp-dir directory"
    else
      check log.crlf "n33.log has line feeds without a carriage return before them" all_crlf "$log"
      runs=$(grep -c $'^ Старт' <(iconv -f CP1251 -t UTF-8 "$log" 2>/dev/null) || true)
      if [ "$runs" = 2 ]; then pass log.appended
      else fail log.appended "n33.log holds $runs runs after two conversions"; fi
    fi
  fi
fi

# ------------------------------------------------------- e. kesvan and the registry

KEY='HKCU\Software\Unigraphics Solutions\valtor'

# Text of registry value NAME from `reg query` output in FILE.
reg_value() {
  perl -ne 'BEGIN{$n=shift} s/\r?\n$//; if (/^\s+\Q$n\E\s+REG_SZ\s+(.*)$/) { print $1; exit }' "$1" "$2"
}

if [ -f "$BIN/kesvan.dll" ] && [ -f "$WIN_HOST" ] && [ -f "$SRC/examples/kesvan.dlg" ]; then
  d=$WORK/kesvan
  mkdir -p "$d/post"
  cp "$SRC/examples/kesvan.dlg" "$d/post/"
  printf 'ok\n' > "$d/ok.act"
  printf 'show\nok\n' > "$d/show-ok.act"
  printf 'show\ncancel\n' > "$d/show-cancel.act"
  kesvan() {   # kesvan RUN ACTIONS
    win "$d/$1.stdout" "$d/$1.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" \
        --dialog "$2" --mom-out "$d/$1.mom" --transcript "$d/$1.transcript" kesvan
  }

  wine reg delete "$KEY" /f >/dev/null 2>&1
  kesvan first "$d/ok.act"
  wine reg query "$KEY" > "$d/reg1" 2>&1
  want_ID="0 5"
  want_VALTOR="100.00 1200.00 50.00"
  want_UG_POST="1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00"
  want_CAVITY="350.00 350.00"
  want_PARAM="0 0 0 1 1 0 0.10 0.03 30 1 0"
  for v in ID VALTOR UG_POST CAVITY PARAM; do
    want_var=want_$v
    got=$(reg_value "$v" "$d/reg1")
    if [ "$got" = "${!want_var}" ]; then pass "kesvan.registry.$v"
    else fail "kesvan.registry.$v" "reg query gives '$got', expected '${!want_var}'"; fi
  done
  n=$(grep -c 'REG_SZ' "$d/reg1" || true)
  if [ "$n" = 5 ]; then pass kesvan.registry.count
  else fail kesvan.registry.count "the key holds $n REG_SZ values, expected 5"; fi

  # The next run fills the dialog from the stored values: change one in the
  # registry and look for it in the dialog's `show`.
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d "110.00 1100.00 60.00" /f >/dev/null 2>&1
  kesvan second "$d/show-cancel.act"
  if grep -Eq 'SPEED_LIMIT.*110(\.0+)?([^0-9]|$)' "$d/second.transcript" 2>/dev/null &&
     grep -Eq 'FEED_MAX.*1100(\.0+)?([^0-9]|$)' "$d/second.transcript" &&
     grep -Eq 'ACCEL[^_]*60(\.0+)?([^0-9]|$)' "$d/second.transcript"; then
    pass kesvan.registry.load
  else
    fail kesvan.registry.load "the dialog did not show the stored VALTOR 110 1100 60 (see $d/second.transcript)"
  fi

  # An unreadable value: the dialog shows the defaults and the key goes.
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d abc /f >/dev/null 2>&1
  kesvan third "$d/show-cancel.act"
  if grep -Eq 'SPEED_LIMIT.*100(\.0+)?([^0-9]|$)' "$d/third.transcript" 2>/dev/null &&
     grep -Eq 'FEED_MAX.*1200(\.0+)?([^0-9]|$)' "$d/third.transcript"; then
    pass kesvan.registry.bad-value-defaults
  else
    fail kesvan.registry.bad-value-defaults "the dialog did not show the defaults (see $d/third.transcript)"
  fi
  if wine reg query "$KEY" > "$d/reg3" 2>&1; then
    fail kesvan.registry.bad-value-deleted "the key still exists after the failed load"
  else
    pass kesvan.registry.bad-value-deleted
  fi
else
  why=""
  [ -f "$BIN/kesvan.dll" ] || why="$why kesvan.dll not built;"
  [ -f "$WIN_HOST" ] || why="$why h33host.exe not built;"
  [ -f "$SRC/examples/kesvan.dlg" ] || why="$why examples/kesvan.dlg missing;"
  fail kesvan.registry "${why# }"
fi

wineserver -k >/dev/null 2>&1
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
