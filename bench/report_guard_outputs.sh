#!/usr/bin/env bash
# Produces what the report guard (tests/e2e/report_identical.sh) compares:
#   report_guard_outputs.sh BIN_DIR DATA_DIR REALDATA_DIR OUT_DIR [CASES_FILE]
# BIN_DIR holds h33host, h33gen and h33reportcanon.  The cases are
#   fix_NAME          every fixture DATA_DIR/NAME.ptp and DATA_DIR/robustness/NAME.ptp
#   real_NAME_K       every real program REALDATA_DIR/NAME.src ("-": none) in
#                     the settings K = 0 .. 4 below
#   caseNNN           the programs h33gen --case NNN makes, with its settings
# (CASES_FILE, one case name a line: only those).  For each case OUT_DIR
# receives NAME.json.canon (the JSON report in h33reportcanon's canonical
# form: key order is free), NAME.csv (the CSV report as written) and
# NAME.status (h33host's exit status and the options of the case).  The
# reports of a case are asked for together, as one run; each source is
# linked into OUT_DIR as NAME.src, so the reports name NAME.src and NAME.up.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/post_options.bash"
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
bin=$(absolute "$1") data=$(absolute "$2") realdata=""
[ "$3" = - ] || realdata=$(absolute "$3")
out=$4 cases_file=${5:-}
[ -z "$cases_file" ] || cases_file=$(absolute "$cases_file")
mkdir -p "$out"
cd "$out"
settings=("" "--acc 5" "--acc 1" "--arc-dist 0.16" "--feed-code OFF --seqno 1")

# One case: NAME SOURCE OPTIONS...  The five doubles of mom_valtor_param go
# in as the MOM array a post sets, as the golden outputs have them.
run_case() {
    local name=$1 source=$2; shift 2
    local given="$*" param_list others=()
    split_post_options "$@"
    ln -sf "$source" "$name.src"
    rm -rf "tmp_$name" && mkdir "tmp_$name"
    local status=0
    "$bin/h33host" convert "$name.src" "$name.up" --temp-dir "tmp_$name" ${others[@]+"${others[@]}"} \
        --set-array "valtor_param=$param_list" \
        --report "$name.json" --report "$name.csv" >/dev/null 2>&1 </dev/null || status=$?
    echo "$status $given" >"$name.status"
    if [ -f "$name.json" ]; then
        "$bin/h33reportcanon" "$name.json" >"$name.json.canon" 2>"$name.json.canon_error" ||
            echo "not JSON" >>"$name.json.canon"
        rm -f "$name.json" "$name.json.canon_error"
    fi
    rm -rf "tmp_$name" "$name.up" "$name.src"
}

# Every case as "NAME<TAB>SOURCE<TAB>OPTIONS".
list_cases() {
    local file base k s n opts
    for file in "$data"/*.ptp "$data"/robustness/*.ptp; do
        [ -f "$file" ] && printf 'fix_%s\t%s\t\n' "$(basename "$file" .ptp)" "$file"
    done
    if [ -n "$realdata" ] && [ -d "$realdata" ]; then
        for file in "$realdata"/*.src; do
            base=$(basename "$file" .src) k=0
            for s in "${settings[@]}"; do
                printf 'real_%s_%s\t%s\t%s\n' "$base" "$k" "$file" "$s"
                k=$((k + 1))
            done
        done
    fi
    for ((k = 0; k < 200; k++)); do
        n=$(printf 'case%03d' "$k")
        printf '%s\t%s\t-\n' "$n" "$out/$n.gen"
    done
}

# Cases run eight at a time; a generated case makes its program first.
one_case() {
    local name=$1 source=$2 opts=$3
    if [ "$opts" = - ]; then
        read -r -a generated < <("$bin/h33gen" --case "$((10#${name#case}))" --out "$source")
        run_case "$name" "$source" ${generated[@]+"${generated[@]}"}
        rm -f "$source"
    else
        # shellcheck disable=SC2086
        run_case "$name" "$source" $opts
    fi
}
export -f split_post_options run_case one_case
export bin
list_cases | while IFS=$'\t' read -r name source opts; do
    if [ -z "$cases_file" ] || grep -qx -- "$name" "$cases_file"; then
        printf '%s\0%s\0%s\0' "$name" "$source" "$opts"
    fi
done | xargs -0 -n 3 -P 8 bash -c 'one_case "$@"' _
