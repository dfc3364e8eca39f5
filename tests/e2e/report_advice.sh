#!/usr/bin/env bash
# The JSON report's advice on the settings: for the acceleration, the
# braking distance on circles and the reverse feed, the value that removes
# every counted error with the other settings unchanged, checked here a
# second way by converting with h33host at that value (0 errors) and one
# grid step short of it (the count the advice names); null with the reason
# where no accepted value does it (checked at the end of the range); the
# needs' rounded-down arc_dist_max_mm; no advice without errors; and the
# advice's trial conversions change nothing of the run.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- * 2>/dev/null || true
fail_show=(out.txt err.txt)

# The advice entry for KEY in a report: "value errors_or_reason".
advice_of() { # REPORT KEY
    sed -n "s/.*\"advice\":{.*\"$2\":{\"value\":\([^,]*\),\(\"bound\":\"[a-z_]*\",\)\{0,1\}\"[a-z_]*\":\"\{0,1\}\([^\",}]*\)\"\{0,1\}}.*/\1 \3/p" "$1"
}
bound_of() { # REPORT KEY: at_least or at_most
    sed -n "s/.*\"advice\":{.*\"$2\":{\"value\":[^,]*,\"bound\":\"\([a-z_]*\)\".*/\1/p" "$1"
}
errors_with() { # SOURCE OPTIONS...: the errors h33host counts
    capture run.out run.err "$H33HOST" convert --quiet --temp-dir . "$1" check.h33 "${@:2}"
    [ "$status" = 0 ] || [ "$status" = 1 ] || { cat run.err; fail "h33host refused ${*:2} (status $status)"; }
    sed -n 's/^h33host: \([0-9]*\) error(s) counted.*/\1/p' run.err | grep . || echo 0
}
# One step short of VALUE on a grid of STEP, in the way that adds errors.
step_short() { # VALUE STEP SIGN
    awk -v v="$1" -v s="$2" -v d="$3" 'BEGIN { printf (s == 0.01 ? "%.2f" : s == 1 ? "%.0f" : "%.3f"), v - d * s }'
}

# ---- an arc too short to brake on (the chord 1.24579 mm by hand) -------------
printf '%%\nN1 G01 X1000 F500\nN2 G02 X84 Y92 I92 J0\nN3 M05\n' >arc.ptp
# ---- 25 moves of 0.01 mm and a stop, at 1 mm/s^2 ---------------------------------
cp "$H33_DATA/entry_brake_errors.ptp" brake.ptp
# ---- a zigzag of 3 mm moves at 1 mm/s^2: a reverse feed of 600 lets its
# corners pass unbraked, a lower one brakes them ----------------------------------
{ printf '%%\nN001G01X5000F1200\n'
  for i in $(seq 2 30); do printf 'N%03dX300Y%s300\n' "$i" "$([ $((i % 2)) = 0 ] || echo -)"; done
  printf 'N031M05\n'; } >zig.ptp

# case | source | options | key | option | grid | sign (1: more removes errors) | want
while IFS='|' read -r name source options key option grid sign want; do
    case_name="$name $key"
    read -r -a argv <<<"$options"
    expect_status 1 out.txt err.txt "$H33HOST" convert --quiet --temp-dir . "$source" "$name.h33" \
        "${argv[@]}" --report "$name.json"
    read -r value detail <<<"$(advice_of "$name.json" "$key")"
    [ -n "$value" ] || { cat "$name.json"; fail "no advice for $key"; }
    if [ "$want" = null ]; then
        [ "$value" = null ] && [ "$detail" = no_value_in_range ] || fail "advice $value $detail, want null"
        # No accepted value does it: the end of the range still counts errors.
        end=$([ "$sign" = 1 ] && echo "$grid" | cut -d/ -f2 || echo "$grid" | cut -d/ -f3)
        [ "$(errors_with "$source" "${argv[@]}" "$option" "$end")" != 0 ] || fail "$option $end removes the errors"
        continue
    fi
    [ "$value" = "$want" ] || fail "advice $value, want $want"
    [ "$(bound_of "$name.json" "$key")" = "$([ "$sign" = 1 ] && echo at_least || echo at_most)" ] ||
        fail "the advice's bound is $(bound_of "$name.json" "$key")"
    step=${grid%%/*}
    [ "$(errors_with "$source" "${argv[@]}" "$option" "$value")" = 0 ] || fail "$option $value still counts errors"
    short=$(step_short "$value" "$step" "$sign")
    [ "$(errors_with "$source" "${argv[@]}" "$option" "$short")" = "$detail" ] ||
        fail "$option $short does not count the $detail errors the advice names"
done <<'TABLE'
arc|arc.ptp||arc_dist_max_mm|--arc-dist|0.001/9998/0.16|-1|1.245
arc|arc.ptp||acceleration_mm_s2|--acc|0.01/2400/1|1|null
arc|arc.ptp||reverse_feed_limit_mm_min|--reverse|1/1200/2|1|null
brake|brake.ptp|--acc 1|acceleration_mm_s2|--acc|0.01/2400/1|1|31.17
brake|brake.ptp|--acc 1|arc_dist_max_mm|--arc-dist|0.001/9998/0.16|-1|null
zig|zig.ptp|--acc 1 --reverse 600|reverse_feed_limit_mm_min|--reverse|1/1200/2|-1|261
zig|zig.ptp|--acc 1 --reverse 600|acceleration_mm_s2|--acc|0.01/2400/1|1|2.51
TABLE
case_name=

# ---- the needs: the chord rounded to the nearest, the setting rounded down -------
grep -qF '"arc_chord_mm":1.246,"arc_dist_max_mm":1.245,' arc.json || fail "the arc's needs"

# ---- no errors, no advice -----------------------------------------------------------
expect_status 0 out.txt err.txt "$H33HOST" convert --quiet --temp-dir . "$H33_DATA/entry_basic.ptp" \
    basic.h33 --report basic.json
! grep -q '"advice"' basic.json || fail "advice in a report without errors"

# ---- the trial conversions change nothing of the run --------------------------------
for run in plain reported; do
    reports=()
    [ $run = reported ] && reports=(--report "$run.json")
    rm -f n33.log
    capture "$run.out" "$run.err" "$H33HOST" --mom-out "$run.tcl" --listing "$run.lst" convert \
        --temp-dir . brake.ptp "$run.h33" --acc 1 "${reports[@]}"
    grep -v '^set mom_valtor_report_' "$run.tcl" | grep -v 'valtor_ptp_file_name' >"$run.mom"
    sed 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]//g; s/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]//g' n33.log |
        grep -v 'File name (dest)' >"$run.log"
done
cmp -s plain.h33 reported.h33 || fail "the advice changed the program"
cmp -s plain.lst reported.lst || fail "the advice changed the listing"
cmp -s plain.mom reported.mom || fail "the advice changed the MOM results"
cmp -s plain.log reported.log || fail "the advice changed the run log"
echo ok
