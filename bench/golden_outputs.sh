#!/usr/bin/env bash
# Produces the outputs whose bytes the identical-output test guards:
#   golden_outputs.sh H33HOST H33GEN DATA_DIR REALDATA_DIR OUT_DIR [CASES]
# For every source program among the fixtures in DATA_DIR (*.src, *.ptp),
# every real program in REALDATA_DIR (when the folder exists; "-" for none) and the
# generated programs case000 .. case(CASES-1) (default 200, each with its
# own settings from h33gen --case) and long0 .. long3 (3000 blocks each, so
# that the conversion window runs many times through its whole record
# store; long0 with the post's defaults), OUT_DIR receives
#   NAME.up       the converted program
#   NAME.lst      the raw listing bytes
#   NAME.mom      the MOM variables after the run, but for the error count
#   NAME.count    the MOM error count (valtor_error_count), kept apart so
#                 that the MOM results recorded before the count existed
#                 still guard every other variable
#   NAME.log      the run log, its two time stamps replaced by "<time>"
#   NAME.status   the exit status of h33host and the options of the run
# Inputs are linked into OUT_DIR under short names, so no absolute path
# reaches the outputs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/post_options.bash"
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
h33host=$(absolute "$1") h33gen=$(absolute "$2") data=$(absolute "$3") realdata=""
[ "$4" = - ] || realdata=$(absolute "$4")
out=$5 cases=${6:-200}
mkdir -p "$out"
cd "$out"

# The run log's time stamps, as the entry writes them ("Tue Dec 22 06:01:17 2026").
stamp='[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9]*'

# The five doubles of mom_valtor_param go in as the MOM array a post sets
# (--set-array), not as convert options, so that settings outside the
# options' ranges (a reverse feed of 0) are converted too; the status file
# records the options as the case gives them.
run_case() { # NAME OPTIONS...
    local name=$1; shift
    local given="$*" param_list others=()
    split_post_options "$@"
    rm -rf tmp && mkdir tmp
    local status=0
    "$h33host" convert "$name.src" "$name.up" --temp-dir tmp ${others[@]+"${others[@]}"} \
        --set-array "valtor_param=$param_list" \
        --listing "$name.lst" --mom-out "$name.mom" >/dev/null 2>&1 || status=$?
    printf 'status %s\noptions %s\n' "$status" "$given" >"$name.status"
    if [ -f "$name.mom" ]; then
        grep -E '^set mom_valtor_error_count[ (]' "$name.mom" >"$name.count" || true
        grep -v -E '^set mom_valtor_error_count[ (]' "$name.mom" >"$name.mom.rest" || true
        mv "$name.mom.rest" "$name.mom"
    fi
    if [ -f tmp/n33.log ]; then
        LC_ALL=C sed "s/$stamp/<time>/g" tmp/n33.log >"$name.log"
    fi
    rm -rf tmp
}

for source in "$data"/*.src "$data"/*.ptp; do
    [ -f "$source" ] || continue
    base=$(basename "$source"); name="fixture_${base%.*}"
    ln -sf "$source" "$name.src"
    run_case "$name"
done

if [ -n "$realdata" ] && [ -d "$realdata" ]; then
    for source in "$realdata"/*.src; do
        [ -f "$source" ] || continue
        base=$(basename "$source"); name="real_${base%.src}"
        ln -sf "$source" "$name.src"
        run_case "$name"
    done
fi

for ((k = 0; k < cases; k++)); do
    name=$(printf 'case%03d' "$k")
    read -r -a options < <("$h33gen" --case "$k" --out "$name.src")
    run_case "$name" "${options[@]}"
done

for ((k = 0; k < 4; k++)); do
    name="long$k"
    read -r -a options < <("$h33gen" --case "$((k * 7))" --out /dev/null)
    "$h33gen" --blocks 3000 --seed "$((500 + k))" --varied --out "$name.src"
    run_case "$name" "${options[@]}"
done
