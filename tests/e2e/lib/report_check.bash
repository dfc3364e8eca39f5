# Shared steps of the report scripts (sourced after common.bash): run a
# conversion with and without the JSON and CSV reports, and check them.
#
#   check_reports NAME SOURCE [CONVERT OPTIONS...]
#       converts SOURCE without a report and again with NAME.json and
#       NAME.csv; fails unless both runs wrote the same program, listing
#       and MOM results (but for mom_valtor_report_error) and the reports
#       pass h33reportcheck against the source, the program and the listing

if [ ! -x "$H33_BIN/h33reportcheck" ]; then
    echo "SKIP: h33reportcheck was not built (nlohmann-json3-dev is missing)"
    exit 77
fi

# The MOM dump without the variables that name the run's files (a value
# of several lines, such as two report paths, stands on several lines).
mom_results() {
    awk '/^set mom_(valtor_report_[a-z_]*|valtor_file_name|valtor_ptp_file_name) / { skip = 1 }
         { if (!skip) print; if (skip && /}$/) skip = 0 }' "$1"
}

check_reports() {
    local name=$1 source=$2
    shift 2
    local run
    for run in plain reported; do
        local reports=()
        [ $run = reported ] && reports=(--report "$name.json" --report "$name.csv")
        rm -rf "tmp.$run" && mkdir "tmp.$run"
        set +e
        "$H33HOST" --listing "$name.$run.lst" --mom-out "$name.$run.tcl" convert "$source" \
            "$name.$run.up" --temp-dir "tmp.$run" --messages OFF "$@" "${reports[@]}" \
            >/dev/null 2>"$name.$run.err"
        echo $? >"$name.$run.status"
        set -e
    done
    cmp -s "$name.plain.up" "$name.reported.up" || fail "$name: the report changed the program"
    cmp -s "$name.plain.lst" "$name.reported.lst" || fail "$name: the report changed the listing"
    cmp -s "$name.plain.status" "$name.reported.status" || fail "$name: the report changed the exit status"
    grep -qx 'set mom_valtor_report_error {}' "$name.reported.tcl" ||
        { cat "$name.reported.err"; fail "$name: the report was not written"; }
    mom_results "$name.reported.tcl" >"$name.reported.rest"
    mom_results "$name.plain.tcl" >"$name.plain.rest"
    cmp -s "$name.plain.rest" "$name.reported.rest" || fail "$name: the report changed the MOM results"
    "$H33_BIN/h33reportcheck" "$source" "$name.reported.up" "$name.reported.lst" "$name.json" \
        "$name.csv" || fail "$name: the report does not describe the conversion"
}
