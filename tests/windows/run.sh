#!/usr/bin/env bash
# Windows tests: the mingw-w64 build in BUILD_DIR, run under wine.
#
#   bash tests/windows/run.sh BUILD_DIR [PART...]
#
# BUILD_DIR is the result of `make windows` (build-win).  This script makes
# a fresh wine prefix and the Linux reference, then runs the checks, each
# a script of its own (all of them, in this order, without PART names):
#   dlls         the format, export and import tables of the plug-in DLLs,
#                and that no image needs the compiler's run-time DLLs;
#   conversions  every end-to-end fixture, robustness source, line-end case
#                of tests/windows/data and real program (../shared/realdata)
#                converted by h33host.exe: the Linux program with CR LF line
#                ends, the same exit status, MOM results (times, check sums)
#                and listing; a CR LF copy of each source gives the same;
#   generated    h33gen's generated programs, compared likewise;
#   failures     failed conversions: the Linux status and valtor_error, no
#                program written, the source untouched;
#   batch        convert --out-dir: each program as a single run writes it,
#                the table, the worst status; the arguments reaching each
#                child process as given (quotes, backslashes, spaces, an
#                empty one; Cyrillic and accented names under 1251, 1252);
#   interactive  the interactive conversion, compared likewise;
#   run_log      "n33.log" appended with CR LF line ends, otherwise holding
#                the Linux log's texts;
#   kesvan       kesvan driven through action files against wine's
#                registry, its sessions compared with the Linux ones
#                (file-backed store);
#   reports      the JSON and CSV conversion reports and the HTML page
#                (--report): the Linux ones with CR LF line ends, but for
#                the paths they name;
#   console      h33host.exe in a real console: --raw keeps its code page,
#                `< NUL` is no console (no prompt, no wait);
#   lookup       where h33host.exe finds a plug-in named without a folder,
#                and the message naming where it looked, and --help;
#   paths        the files of a run in folders whose names hold spaces and
#                Cyrillic or accented letters, under a Russian (1251) and a
#                Western (1252) ANSI code page (wine's code page is set per
#                run through LC_ALL and LOCPATH: see check_paths.sh);
#   unload       the memory a plug-in leaves in the host's process when it
#                is unloaded, over 300 calls;
#   format       the printf-format check of the project's own printf-style
#                functions is mingw-w64's gnu_printf;
#   actions      action files with a UTF-8 byte-order mark, in UTF-16, and
#                with an unknown action;
#   numbers      conversions and a dialog with the host process in a Russian
#                and a German locale (decimal comma): byte for byte the runs
#                in the "C" locale.
# lib.sh holds what they share.  The Linux reference is the h33host (and
# h33gen) in $H33_LINUX_BIN (a bin/ directory) when that is set, else a
# Linux build made here in BUILD_DIR/linux-ref.  H33_REALDATA names the real
# programs' folder, H33_WIN_CASES the number of generated programs (200),
# H33_WINEDEBUG wine's WINEDEBUG (-all: wine's own messages off).
#
# One line per check, "PASS name" or "FAIL name: why", in
# BUILD_DIR/wintest/checks.log; on the terminal the FAIL lines only (every
# line with H33_WIN_VERBOSE=1), then "N passed, M failed"; the exit status
# is 1 when anything failed, 2 on bad usage.
set -u

all_parts=(dlls conversions generated failures batch interactive run_log kesvan reports console lookup paths unload format actions numbers)
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: bash tests/windows/run.sh BUILD_DIR [${all_parts[*]}]" >&2
  exit 2
fi
parts=("${@:2}")
[ ${#parts[@]} -gt 0 ] || parts=("${all_parts[@]}")
for part in "${parts[@]}"; do
  case " ${all_parts[*]} " in
    *" $part "*) ;;
    *) echo "run.sh: no check named $part (checks: ${all_parts[*]})" >&2; exit 2 ;;
  esac
done

BUILD=$(cd "$1" && pwd)
# The checks change folders: a relative H33_LINUX_BIN is taken from here.
if [ -n "${H33_LINUX_BIN:-}" ]; then
  if [ ! -d "$H33_LINUX_BIN" ]; then
    echo "run.sh: H33_LINUX_BIN=$H33_LINUX_BIN is no folder" >&2
    exit 2
  fi
  H33_LINUX_BIN=$(cd "$H33_LINUX_BIN" && pwd)
fi
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BIN=$BUILD/bin
DATA=$SRC/tests/data
WORK=$BUILD/wintest
OBJDUMP=${OBJDUMP:-x86_64-w64-mingw32-objdump}

export WINEDEBUG=${H33_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$BUILD/wineprefix
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
# No program may wait for a key: boxes that wait for Enter on a terminal are
# acknowledged at once when standard input is not one.
exec < /dev/null

source "$SRC/tests/windows/lib.sh"

for tool in wine wineboot wineserver "$OBJDUMP" cmp perl cmake; do
  command -v "$tool" >/dev/null || { echo "Windows tests SKIPPED: $tool is not installed"; exit 0; }
done

rm -rf "$WORK"
mkdir -p "$WORK"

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

list_conversion_sources

for part in "${parts[@]}"; do
  source "$SRC/tests/windows/check_$part.sh"
done

cd "$SRC" || true
wineserver -k >/dev/null 2>&1
if [ -s "$WORK/wine-restarts" ]; then
  echo "NOTE: wine started nothing $(wc -l < "$WORK/wine-restarts") time(s); each run was made again (see $WORK/wine-restarts)"
fi
echo "Windows tests: $passed passed, $failed failed (every check in $WORK/checks.log)"
[ "$failed" -eq 0 ]
