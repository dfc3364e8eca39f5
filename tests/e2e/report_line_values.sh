#!/usr/bin/env bash
# What the JSON and CSV reports of 'h33host convert --report' say of single
# lines, on small programs whose figures are worked out by hand here: each
# line's time_s is the time of that line; highest_feed is a reason only
# where the programmed feed is above the highest feed; the CSV's i_mm,
# j_mm and k_mm are empty exactly where the JSON line has no offsets_mm.
# The JSON is read in canonical form (h33reportcanon: one line object a
# line, keys in byte order), the CSV by its header's column names.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
[ -x "$H33_BIN/h33reportcanon" ] || { echo "SKIP: h33reportcanon not built (nlohmann-json missing)"; exit 77; }
enter_work
rm -rf -- *
fail_show=(err.txt)

# report NAME SOURCE-TEXT [CONVERT OPTIONS...]: NAME.ptp, NAME.json,
# NAME.csv and the JSON's line objects in NAME.lines.
report() {
    local name=$1 text=$2
    shift 2
    case_name=$name
    printf '%s' "$text" >"$name.ptp"
    expect_status 0 out.txt err.txt "$H33HOST" convert "$name.ptp" "$name.up" --temp-dir . \
        --messages OFF --feed-code OFF "$@" --report "$name.json" --report "$name.csv"
    "$H33_BIN/h33reportcanon" "$name.json" | grep '^{.*"out_line":' | sed 's/}.*/}/' >"$name.lines" ||
        fail "no line objects in $name.json"
}

# json_value NAME OUT_LINE KEY: the value of KEY in the JSON object of
# output line OUT_LINE (an array with its brackets); empty when absent.
json_value() {
    local line
    line=$(grep -E "[{,]\"out_line\":$2[,}]" "$1.lines") || fail "$1.json has no output line $2"
    sed -n -E "s/.*[{,]\"$3\":(\[[^]]*\]|[^,}]*).*/\1/p" <<<"$line"
}

# csv_fields NAME COLUMN...: for every row of NAME.csv its out_line and
# the named columns' fields, joined by "|" (an empty field stays one).
csv_fields() {
    local name=$1
    shift
    awk -F, -v wanted="$*" 'NR == 1 {
            n = split(wanted, names, " ")
            for (k = 1; k <= n; k++) { for (i = 1; i <= NF; i++) if ($i == names[k]) c[k] = i
                                       if (!c[k]) { missing = 1; exit 1 } }
            next }
        { row = $1; for (k = 1; k <= n; k++) row = row "|" $c[k]; print row }
        END { if (missing || NR < 2) exit 1 }' "$name.csv" || fail "$name.csv lacks a column of: $*"
}

# near A B: true when the numbers differ by less than 0.0001.
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.0001 && d > -0.0001) }'; }

# ---- each line's time is its own ----------------------------------------
# The estimate's speed is F * 0.016666666 mm/s (600 mm/min: 9.9999996), the
# acceleration 50 mm/s^2.  Line 1 "%" is never timed.  Line 2, 600 mm from
# a standstill into a line at the same feed: 0.2 s to speed over 1 mm, then
# 599 mm at speed: 59.9 + 0.2 = 60.1 s.  Line 3, 1200 mm between lines at
# its own feed: 120.0 s.  Line 4, 300 mm before the stop block (feed 0):
# the model takes the larger of 300 / 9.9999996 and the 0.2 s of braking,
# 30.0 s.  The stop block and M30 have neither length nor feed: 0.
report times $'%\nN1G01X60000F600\nN2X120000\nN3X30000\nN4M30\n'
expected_times=(0 60.1 120.0 30.0 0 0)
for i in "${!expected_times[@]}"; do
    out_line=$((i + 1)) want=${expected_times[$i]}
    got=$(json_value times "$out_line" time_s)
    near "$got" "$want" || fail "output line $out_line: JSON time_s $got, by hand $want"
done
[ "$(wc -l <times.lines)" = ${#expected_times[@]} ] || fail "not ${#expected_times[@]} lines in the JSON"
while IFS='|' read -r out_line got; do
    want=${expected_times[$((out_line - 1))]}
    near "$got" "$want" || fail "output line $out_line: CSV time_s $got, by hand $want"
done < <(csv_fields times time_s)

# ---- highest_feed only above the highest feed -----------------------------
# --max-feed 1200: F1201 is cut to 1200 (the reason), F1200 and F1199 run
# as programmed (no reason).  A program that starts at its first block
# (N001, no "%" line) limits that block's feed on a path of its own, so
# both sides of the bound are tried there and after a "%" line.  Moves in
# one direction: no corner, no braking; output line = source line.
# case | source | the output lines that have the reason ("-": none)
feed_cases=(
    $'first_at_bound|N001G01X1000F1200\nN2X1000F1201\nN3X1000F1199\nN4X1000F1200\nN5M30\n|2'
    $'first_above_bound|N001G01X1000F1201\nN2X1000F1200\nN3M30\n|1'
    $'after_percent_at_bound|%\nN1G01X1000F1200\nN2X1000F1199\nN3M30\n|-'
    $'after_percent_above_bound|%\nN1G01X1000F1201\nN2X1000F1200\nN3X1000F1201\nN4M30\n|2 4'
)
for entry in "${feed_cases[@]}"; do
    IFS='|' read -r -d '' name text want <<<"$entry" || true
    want=${want%$'\n'}
    report "$name" "$text" --max-feed 1200
    with_reason=$({ grep '"highest_feed"' "$name.lines" || true; } | sed -E 's/.*"out_line":([0-9]+).*/\1/' | paste -sd' ')
    [ "${with_reason:--}" = "$want" ] || fail "JSON lines with highest_feed: '${with_reason:--}', by hand '$want'"
    with_reason=$(csv_fields "$name" reasons | awk -F'|' '$2 ~ /(^|;)highest_feed(;|$)/ { print $1 }' | paste -sd' ')
    [ "${with_reason:--}" = "$want" ] || fail "CSV rows with highest_feed: '${with_reason:--}', by hand '$want'"
    for out_line in ${want#-}; do
        [ "$(json_value "$name" "$out_line" feed_mm_min)" = 1200 ] || fail "output line $out_line is not at 1200"
    done
done

# ---- arc offsets: present in the JSON exactly where the CSV has them --------
# Arcs with centre offsets are source lines 4 (I1000: 10 mm), 6 (J1000) and
# 8 (I0 J500 K7); the move of line 10 in G02 without offsets, the lines
# without a move, the inserted blocks and the header have none.
report arcs $'(ARCS)\n%\nN1G01X1000F600\nN2G02X1000Y1000I1000\nN3G01Y1000\nN4G03X-1000Y-1000J1000\nN5M08\nN6G02X500Y500I0J500K7\nN7G17\nN8X100\nN9M30\n' \
    --arc-dist 1
declare -A offsets_by_src=([4]="10.000 0.000 0.000" [6]="0.000 10.000 0.000" [8]="0.000 5.000 0.070")
while IFS='|' read -r out_line i j k; do
    json=$(json_value arcs "$out_line" offsets_mm)
    src=$(json_value arcs "$out_line" src_line)
    if [ -n "${offsets_by_src[$src]:-}" ]; then
        want=${offsets_by_src[$src]}
        [ "$json" = "[${want// /,}]" ] || fail "output line $out_line: JSON offsets_mm '$json', by hand [$want]"
        [ "$i $j $k" = "$want" ] || fail "output line $out_line: CSV offsets '$i,$j,$k', by hand $want"
    else
        [ -z "$json" ] || fail "output line $out_line (source line $src): JSON offsets_mm $json, none by hand"
        [ -z "$i$j$k" ] || fail "output line $out_line: CSV offsets '$i,$j,$k' where the JSON has none"
    fi
done < <(csv_fields arcs i_mm j_mm k_mm)
[ "$(grep -c '"offsets_mm"' arcs.lines)" = 3 ] || fail "not 3 lines with offsets_mm in the JSON"
echo "ok"
