#!/usr/bin/env bash
# Files that meet each other, and faults on the way, through `h33host
# convert`: runs that write one output at once, runs that share one run log,
# FIFOs where a program or the log should be, outputs that are links, and
# writes, closes, renames and reads that fail (the fault-injection library
# bin/h33fault.so, preloaded).  The table of cases is docs/robustness.md.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- case_* logs
mkdir logs
fail_show=(out.txt err.txt)

# A program of N numbered blocks without a move, after a header line.
program() { # N
    awk -v n="$1" 'BEGIN { print "(HEADER)"; print "%"; for (i = 1; i <= n; i++) print "N" i "G01X" i "F1500" }'
}

# convert NAME STATUS SOURCE DEST [options...]: one run, at most 60 s (a run
# that waits on a FIFO fails here instead of holding the test).
convert() {
    case_name=$1
    local expected=$2 source=$3 dest=$4
    shift 4
    set +e
    timeout 60 "$H33HOST" "${host_options[@]}" convert "$source" "$dest" --temp-dir "$H33_WORK/logs" "$@" \
        >out.txt 2>err.txt </dev/null
    status=$?
    set -e
    [ "$status" != 124 ] || fail "the run did not end within 60 s"
    [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}
host_options=()

# Names in the current folder other than the listed ones.
others() {
    local patterns=(-e out.txt -e err.txt) name
    for name in "$@"; do patterns+=(-e "$name"); done
    ls -A | grep -v -x "${patterns[@]}" || true
}

# ---- FIFOs ----------------------------------------------------------------

mkdir case_fifo && cd case_fifo
program 50 > source.ptp
mkfifo a_fifo
# h33host itself refuses a FIFO as DEST (status 2); the converter's own
# refusal is a unit test (ConversionFiles.PathsThatAreNotRegularFilesAreRefused).
convert fifo_output 2 source.ptp a_fifo
[ -p a_fifo ] || fail "the FIFO was replaced"
# A FIFO as SOURCE is refused before the run, as DEST's is.
convert fifo_source 2 a_fifo fifo.up
grep -qF 'h33host: SOURCE a_fifo is refused: it is a pipe' err.txt || fail "not refused"
[ ! -e fifo.up ] || fail "an output was left"
# A FIFO where the run log goes: the run goes on without a log.
mkdir fifo_temp && mkfifo fifo_temp/n33.log
case_name=fifo_log
set +e
timeout 60 "$H33HOST" convert source.ptp log.up --temp-dir fifo_temp >out.txt 2>err.txt </dev/null
status=$?
set -e
[ "$status" = 0 ] || fail "exit status $status, expected 0"
[ -p fifo_temp/n33.log ] && [ -s log.up ] || fail "no program, or the FIFO was replaced"
cd ..

# ---- runs that write one output at once -------------------------------------

mkdir case_same_output && cd case_same_output
# Under valgrind (make memcheck) a smaller program and fewer rounds.
long_blocks=300000 rounds=5
[ -z "${H33_MEMCHECK:-}" ] || { long_blocks=30000; rounds=2; }
program 5 > short.ptp
program "$long_blocks" > long.ptp
"$H33HOST" convert short.ptp short.expected --temp-dir "$H33_WORK/logs" >/dev/null 2>&1
"$H33HOST" convert long.ptp long.expected --temp-dir "$H33_WORK/logs" >/dev/null 2>&1
case_name=concurrent_output
# Returns once a run's temporary file stands beside out.up (a run is
# writing) or run PID has ended, whichever comes first.
until_writing() { # PID
    while kill -0 "$1" 2>/dev/null && ! compgen -G '.out.up.*.tmp' >/dev/null; do sleep 0.01; done
}
# Each round starts a long run, and the next run once the long one is
# writing (or done), so that a run starts while another writes.
for round in $(seq 1 "$rounds"); do
    pids=()
    for source in long short long short; do
        "$H33HOST" convert $source.ptp out.up --temp-dir "$H33_WORK/logs" >/dev/null 2>&1 & pids+=($!)
        [ $source = short ] || until_writing "$!"
    done
    for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a run failed"; done
    cmp -s out.up short.expected || cmp -s out.up long.expected \
        || fail "round $round: the output is neither program whole ($(wc -c < out.up) bytes)"
done
left=$(others short.ptp long.ptp short.expected long.expected out.up)
[ -z "$left" ] || fail "files left beside the output: $left"
cd ..

# ---- runs that share one run log --------------------------------------------

mkdir case_shared_log && cd case_shared_log
# 300 header lines of 90 characters: each becomes one COMMENT message, a
# line of its own in the log.
{ for i in $(seq 1 300); do printf '(COMMENT %03d %s)\n' "$i" "$(printf '%077d' 0 | tr 0 x)"; done; program 20; } > source.ptp
mkdir temp
case_name=concurrent_log
pids=()
for i in $(seq 1 20); do
    "$H33HOST" convert source.ptp "out$i.up" --temp-dir temp >/dev/null 2>"err$i.txt" & pids+=($!)
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || fail "run $((i + 1)) ended with status $?: $(tail -n 3 "err$((i + 1)).txt")"
done
whole=$(grep -c -x ' COMMENT=(COMMENT [0-9]\{3\} x\{77\})' temp/n33.log || true)
[ "$whole" = 6000 ] || fail "$whole of 6000 comment lines are whole in the shared log"
# Messages of two runs may follow each other within a line; each is whole.
[ "$(grep -o ' File name (source) = source.ptp ' temp/n33.log | wc -l)" = 20 ] || fail "not 20 runs in the log"
cd ..

# ---- an output that is a symbolic link ------------------------------------

mkdir case_link && cd case_link
program 50 > source.ptp
mkdir programs
printf 'old\n' > programs/real.up
ln -s programs/real.up out.up
convert link_output 0 source.ptp out.up
[ -L out.up ] && [ "$(readlink out.up)" = programs/real.up ] || fail "the link was replaced"
"$H33HOST" convert source.ptp expected.up --temp-dir "$H33_WORK/logs" >/dev/null 2>&1
cmp -s programs/real.up expected.up || fail "the target does not hold the program"
cd ..

# ---- faults -------------------------------------------------------------------

fault_library="$H33_BIN/h33fault.so"
if [ ! -f "$fault_library" ]; then
    echo "robustness of files: no $fault_library, the fault cases are not run"
    exit 77
fi
# The library is preloaded; a sanitizer build then does not come first.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

mkdir case_faults && cd case_faults
program 30000 > source.ptp   # about 400 kB: several reads and writes
cp source.ptp source.copy
# fault | status | the message the listing must show
faults=(
    "write:out.up|3|Ошибка создания выходной программы"
    "write:out.up:3|3|Ошибка создания выходной программы"
    "close:out.up|3|Ошибка создания выходной программы"
    "rename:out.up|3|Ошибка создания выходной программы"
    "read:source.ptp:1|3|Ошибка открытия исходной программы - Ptp_to_up"
    "shrink:source.ptp:1|3|Ошибка открытия исходной программы - Ptp_to_up"
)
for entry in "${faults[@]}"; do
    IFS='|' read -r fault expected message <<< "$entry"
    printf 'old program\n' > out.up
    host_options=()
    export LD_PRELOAD="$fault_library" H33_FAULT="$fault"
    convert "fault $fault" "$expected" source.ptp out.up
    unset LD_PRELOAD H33_FAULT
    grep -q -- "$message" out.txt || fail "the listing does not say '$message'"
    [ ! -e out.up ] || fail "a program was left at the output"
    cp source.copy source.ptp
    left=$(others source.ptp source.copy)
    [ -z "$left" ] || fail "files left: $left"
done
# A read error while the program is timed: the conversion stands, the
# estimate fails (-1), and no time is reported.
export LD_PRELOAD="$fault_library" H33_FAULT="read:timed.up:1"
host_options=(--mom-out timed.mom)
convert time_estimate_read_error 3 source.ptp timed.up
unset LD_PRELOAD H33_FAULT
host_options=()
grep -q 'Ошибка открытия исходной программы - Time_cnt' out.txt || fail "the failed estimate is not reported"
grep -q 'Время выполнения' out.txt && fail "a time is reported" || true
grep -q -x 'set mom_valtor_error {-1}' timed.mom || fail "valtor_error is not -1: $(grep valtor_error timed.mom)"
grep -q -x 'set mom_valtor_time {0}' timed.mom || fail "a time was returned: $(grep 'valtor_time ' timed.mom)"
[ -s timed.up ] || fail "the converted program is gone"
# Through a link: a failed run keeps the link and removes the old program
# it leads to.
printf 'old program\n' > real.up
ln -s real.up linked.up
export LD_PRELOAD="$fault_library" H33_FAULT="write:real.up"
convert fault_through_link 3 source.ptp linked.up
unset LD_PRELOAD H33_FAULT
[ -L linked.up ] || fail "the link was removed"
[ ! -e real.up ] || fail "the old program is still there"
cd ..

echo "robustness of files: all cases passed"
