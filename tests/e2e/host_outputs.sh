#!/usr/bin/env bash
# h33host's own outputs lose nothing silently: a --listing, --transcript or
# --mom-out file, or standard output, that does not take every byte ends
# the run with status 2 (a status that says worse already stays) and names
# the output and the system's reason, while the converted program is
# written whole all the same.  A pipe or a socket as one of these outputs,
# or as DEST, is refused before anything runs (opening a pipe that nothing
# reads would hang the run).
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- ./* 2>/dev/null || true
fail_show=(out.txt err.txt)
cp "$H33_DATA/entry_basic.ptp" s.ptp
cp "$H33_DATA/entry_brake_errors.ptp" e.ptp
mkdir -p home
export HOME="$PWD/home"
unset XDG_CONFIG_HOME
exec </dev/null # every box is acknowledged at once

# The program a run without any output trouble writes.
"$H33HOST" convert s.ptp clean.up --temp-dir . >/dev/null 2>&1
[ -s clean.up ] || fail "no reference program"

# ---- outputs that fail their writes ---------------------------------------
# case | status | message | h33host arguments (word-split)
# Status 1 stays 1: the counted errors say more than the lost copy does.
if [ -w /dev/full ]; then
    while IFS='|' read -r name want message args; do
        case_name=$name
        rm -f o.up
        read -r -a words <<<"$args"
        expect_status "$want" out.txt err.txt "$H33HOST" "${words[@]}"
        expect_line err.txt "h33host: $message"
        case $args in
        *s.ptp*) cmp -s o.up clean.up || fail "the program is not written whole" ;;
        esac
    done <<'TABLE'
listing_full|2|cannot write --listing /dev/full: No space left on device|--listing /dev/full convert s.ptp o.up --temp-dir .
transcript_full|2|cannot write --transcript /dev/full: No space left on device|convert s.ptp o.up --temp-dir . --transcript /dev/full
mom_out_full|2|cannot write --mom-out /dev/full: No space left on device|--mom-out /dev/full convert s.ptp o.up --temp-dir .
listing_full_counted_errors|1|cannot write --listing /dev/full: No space left on device|--listing /dev/full convert --acc 1 e.ptp o.up --temp-dir .
transcript_full_of_kesvan|2|cannot write --transcript /dev/full: No space left on device|--transcript /dev/full --dialog /dev/null kesvan
TABLE

    # Standard output itself: the listing, and h33host's own prints.
    case_name=standard_output_full
    rm -f o.up
    capture /dev/full err.txt "$H33HOST" convert s.ptp o.up --temp-dir .
    [ "$status" = 2 ] || fail "status $status (want 2)"
    expect_line err.txt "h33host: cannot write standard output: No space left on device"
    cmp -s o.up clean.up || fail "the program is not written whole"
    for words in "settings show" "--version"; do
        case_name="standard_output_full $words"
        # shellcheck disable=SC2086
        capture /dev/full err.txt "$H33HOST" $words
        [ "$status" = 2 ] || fail "status $status (want 2)"
        expect_line err.txt "h33host: cannot write standard output: No space left on device"
    done
fi

# A write that fails part-way on a real file (the disk filling up under
# the listing): the same, with the listing file named.
fault_library="$H33_BIN/h33fault.so"
if [ -f "$fault_library" ]; then
    case_name=listing_write_fault
    rm -f o.up l.txt
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    capture out.txt err.txt env LD_PRELOAD="$fault_library" H33_FAULT="write:l.txt" \
        "$H33HOST" --listing l.txt convert s.ptp o.up --temp-dir .
    [ "$status" = 2 ] || fail "status $status (want 2)"
    expect_line err.txt "h33host: cannot write --listing l.txt: No space left on device"
    cmp -s o.up clean.up || fail "the program is not written whole"
fi

# ---- pipes and sockets are refused before the run -------------------------
mkfifo pipe
perl -e 'use Socket; socket(S, PF_UNIX, SOCK_STREAM, 0) or die "$!"; bind(S, sockaddr_un("sock")) or die "$!"'
[ -S sock ] || fail "no socket to test with"
# case | message | h33host arguments (word-split)
while IFS='|' read -r name message args; do
    case_name=$name
    rm -f o.up n33.log
    read -r -a words <<<"$args"
    # The bound only matters when the refusal is missing and the run hangs.
    expect_status 2 out.txt err.txt timeout 60 "$H33HOST" "${words[@]}"
    expect_line err.txt "h33host: $message"
    [ ! -e o.up ] && [ ! -e n33.log ] || fail "the run started"
    [ -p pipe ] && [ -S sock ] || fail "the pipe or the socket was replaced"
done <<'TABLE'
dest_pipe|DEST pipe is refused: it is a pipe; the converted program is written to a file|convert s.ptp pipe --temp-dir .
dest_socket|DEST sock is refused: it is a socket; the converted program is written to a file|convert s.ptp sock --temp-dir .
listing_pipe|--listing pipe is refused: it is a pipe; name a file; nothing was run or written|--listing pipe convert s.ptp o.up --temp-dir .
transcript_pipe|--transcript pipe is refused: it is a pipe; name a file; nothing was run or written|convert s.ptp o.up --temp-dir . --transcript pipe
mom_out_pipe|--mom-out pipe is refused: it is a pipe; name a file; nothing was run or written|--mom-out pipe convert s.ptp o.up --temp-dir .
mom_out_pipe_of_kesvan|--mom-out pipe is refused: it is a pipe; name a file; nothing was run or written|--mom-out pipe kesvan
listing_socket|--listing sock is refused: it is a socket; name a file; nothing was run or written|--listing sock convert s.ptp o.up --temp-dir .
TABLE
echo PASS
