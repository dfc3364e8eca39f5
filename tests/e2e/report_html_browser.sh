#!/usr/bin/env bash
# The HTML report in a real browser.  Headless Chromium opens the pages of
# fixtures with counted errors and inserted blocks, of a program with ten
# thousand error places, of a source text that holds markup, of a failed
# conversion and of real programs (when ../shared/realdata is there);
# tests/e2e/lib/html_page_check.js checks each page against the JSON report
# of the same conversion: no console error, no request outside the page, a
# top view that is not blank, one data-error-place mark per error place in
# the page (the top view's), each place marked on every other plot too, the
# advice at the top as the JSON gives it (and checked by conversions of its
# own at the advised value and one step short), the
# inserted blocks all counted by their marks; and drives it with the mouse
# and the keyboard: the line under the pointer with its output text and
# source text (read back from the converted program and its source), a
# line worked out by hand pointed at on the top view and the feed plot and
# tapped (touch pointer events), a click selecting it on every plot, the
# list of places filtered and paged, an 800 px window.  A
# real program repeated 66 times must draw its top view like the program
# once.  Pages spoilt on purpose must fail those checks for the reason they
# were spoilt.  Skipped (77) without chromium or node.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"

browser=${CHROMIUM:-$(command -v chromium || true)}
if [ ! -x "$browser" ] || ! command -v node >/dev/null; then
    echo "SKIP: the browser test needs chromium and node"
    exit 77
fi
rm -rf "$H33_WORK"
enter_work

# convert NAME SOURCE [OPTIONS...]: NAME.up with NAME.html and NAME.json.
convert() {
    local name=$1 source=$2
    shift 2
    capture "$name.list" "$name.err" "$H33HOST" convert --temp-dir . --messages OFF "$@" \
        --report "$name.html" --report "$name.json" "$source" "$name.up"
    # 1 (counted errors) is what the fixtures are for.
    [ "$status" = 0 ] || [ "$status" = 1 ] || { cat "$name.err"; fail "$name: status $status"; }
    [ -s "$name.html" ] && [ -s "$name.json" ] || fail "$name: no report"
}

# A count read from a JSON report: places or inserted lines.
json_count() {
    node -e '
        const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
        const n = process.argv[2] === "places" ? new Set(r.errors.map(e => e.place)).size
                                               : r.lines.filter(l => l.src_line === null).length;
        console.log(n);' "$1" "$2"
}

# 25 moves of 0.01 mm and a stop cannot be braked within the window at
# 1 mm/s^2: counted errors.
convert brake_errors "$H33_DATA/entry_brake_errors.ptp" --acc 1
convert corners "$H33_DATA/convert_corners.ptp" $(cat "$H33_DATA/convert_corners.args")
# The fixtures must show what the marks are for.
[ "$(json_count brake_errors.json places)" -gt 0 ] || fail "entry_brake_errors: no error place"
[ "$(json_count corners.json inserted)" -gt 0 ] || fail "convert_corners: no inserted block"
# Output line 9 of the braking fixture, worked out by hand: source line 9
# "N008G01X1" written with the feed code of its braked feed, 31 mm/min.
known=known=9:9:N008G01X1F0531:N008G01X1
grep -qx 'N008G01X1F0531' brake_errors.up || fail "brake_errors.up: line 9 is not as worked out"
pages=(brake_errors.html,brake_errors.json,,$known corners.html,corners.json)

# errors_at VALUE SOURCE OPTIONS...: the errors a conversion of SOURCE
# counts, from a JSON report of a run of its own.
errors_at() {
    local source=$1
    shift
    capture advice_run.list advice_run.err "$H33HOST" convert --temp-dir . --messages OFF "$@" \
        --report advice_run.json "$source" advice_run.up
    node -e 'console.log(JSON.parse(require("fs").readFileSync("advice_run.json", "utf8")).result.error_count)'
}
# The page tells the JSON's advice (the checker); the advice itself is
# checked by runs of its own: at the advised acceleration the braking
# fixture converts with no error, 0.01 mm/s^2 short of it with some.
advised=$(node -e 'const a = JSON.parse(require("fs").readFileSync("brake_errors.json", "utf8")).advice;
                   console.log(a.acceleration_mm_s2.value.toFixed(2))')
[ "$(errors_at "$H33_DATA/entry_brake_errors.ptp" --acc "$advised")" = 0 ] \
    || fail "entry_brake_errors at the advised --acc $advised still counts errors"
short=$(awk -v a="$advised" 'BEGIN { printf "%.2f", a - 0.01 }')
[ "$(errors_at "$H33_DATA/entry_brake_errors.ptp" --acc "$short")" -gt 0 ] \
    || fail "entry_brake_errors at --acc $short, one step short of the advice, counts no error"
same=()

# The braking fixture 10 000 times over: 10 000 error places, a page that
# must still open and filter (the checker prints how long it took to load
# and paint; docs/performance.md gives the figure, a benchmark rather than
# a timed test).
awk 'NR == 1 { print; next } /M05/ { stop = $0; next } { body = body $0 "\n" }
     END { for (k = 0; k < 10000; k++) printf "%s%s\n", body, stop; print "N999M30" }' \
    "$H33_DATA/entry_brake_errors.ptp" > many_places.ptp
convert many_places many_places.ptp --acc 1
[ "$(json_count many_places.json places)" -ge 10000 ] || fail "many_places: fewer than 10 000 places"
pages+=(many_places.html,many_places.json)
# 30 000 times over: the page stays within 8 MB (the first places in
# detail, the others counted on the plots), and still lists and filters.
awk 'NR == 1 { print; next } /M05/ { stop = $0; next } { body = body $0 "\n" }
     END { for (k = 0; k < 30000; k++) printf "%s%s\n", body, stop; print "N999M30" }' \
    "$H33_DATA/entry_brake_errors.ptp" > more_places.ptp
convert more_places more_places.ptp --acc 1
[ "$(json_count more_places.json places)" -ge 30000 ] || fail "more_places: fewer than 30 000 places"
size=$(stat -c %s more_places.html)
[ "$size" -le $((8 * 1024 * 1024)) ] || fail "more_places: a page of $size bytes, more than 8 MB"
pages+=(more_places.html,more_places.json)

# A short arc before a stop and then the braking fixture: places of two
# kinds, for the list's filters.
{ printf '%%\nN001G01X1000F500\nN002G02X84Y92I92J0\nN003M05\n'
  tail -n +2 "$H33_DATA/entry_brake_errors.ptp"; } > mixed.ptp
convert mixed mixed.ptp --acc 1
[ "$(json_count mixed.json places)" -ge 2 ] || fail "mixed: fewer than two places"
pages+=(mixed.html,mixed.json)

# A source line with markup in its comment, quoted by the error place.
hostile='<img src=x onerror=alert(1)>&amp;</pre></script>'
awk -v text="$hostile" '$0 == "N025G01X1" { $0 = $0 "(" text ")" } { print }' \
    "$H33_DATA/entry_brake_errors.ptp" > hostile.ptp
grep -qF "$hostile" hostile.ptp || fail "hostile.ptp: no markup in the source"
convert hostile hostile.ptp --acc 1
pages+=("hostile.html,hostile.json,,hostile=$hostile")

# A conversion that fails: the source is not there.
capture failed.list failed.err "$H33HOST" convert --temp-dir . --messages OFF \
    --report failed.html --report failed.json nosuch.ptp failed.up
[ -s failed.html ] || fail "no page of the failed conversion"
pages+=("failed.html,failed.json,,failed=не прочитана (файла нет)")

for real in ugs_electric_turtle lcnc_arcspiral_inch; do
    if [ -f "${H33_REALDATA:-}/$real.src" ]; then
        convert "$real" "$H33_REALDATA/$real.src"
        pages+=("$real.html,$real.json")
    fi
done
# cam_bear once, 66 times over (the same XY path each time) and its first
# half: the 66 times must look like the once, the half must not.
if [ -f "${H33_REALDATA:-}/cam_bear.src" ]; then
    grep -v '^[[:space:]]*$' "$H33_REALDATA/cam_bear.src" > bear.src
    lines=$(wc -l < bear.src)
    { head -n 1 bear.src
      for k in $(seq 66); do sed -n "2,$((lines - 1))p" bear.src; done
      tail -n 1 bear.src; } > bear66.src
    { head -n $((lines / 2)) bear.src; tail -n 1 bear.src; } > bear_half.src
    # At --acc 5 its 370 errors need 25.00 mm/s^2: --acc 25 converts with
    # none, --acc 24.99 counts 2 (runs of their own); the page must say so.
    convert bear_acc5 bear.src --acc 5
    [ "$(errors_at bear.src --acc 25)" = 0 ] || fail "cam_bear at --acc 25 counts errors"
    [ "$(errors_at bear.src --acc 24.99)" -gt 0 ] || fail "cam_bear at --acc 24.99 counts none"
    pages+=("bear_acc5.html,bear_acc5.json,,advice=не ниже 25.00")
    for name in bear bear66 bear_half; do
        convert "$name" "$name.src"
        pages+=("$name.html,$name.json")
    done
    # The comparison must see a difference within the same bounds: the 66
    # times with the moves of the fastest feed class left out.
    sed -e '/<path class="f7" d=/d' bear66.html > bear66_spoilt.html
    pages+=(bear66_spoilt.html,bear66.json)
    # Its feed is drawn in bins: the readout must say whose line it tells.
    grep -q '"feed":{"exact":0' bear66.html || fail "bear66.html: the feed is not in bins"
    sed -e 's/"lowestOfBin":"[^"]*"/"lowestOfBin":""/' bear66.html > bear66_bin_unsaid.html
    pages+=(bear66_bin_unsaid.html,bear66.json,"pointing at the feed plot in bins")
    same+=(--same-plan bear.html,bear66.html --same-plan bear.html,bear_half.html,differ
           --same-plan bear.html,bear66_spoilt.html,differ)
fi

# spoil_script PAGE OUT FROM TO: PAGE with the first FROM in its script
# replaced by TO, admitted by the changed script's hash, as OUT.
spoil_script() {
    node -e '
        const fs = require("fs"), crypto = require("crypto");
        const [page, out, from, to] = process.argv.slice(1);
        let html = fs.readFileSync(page, "utf8");
        const open = html.lastIndexOf("<script>") + "<script>".length, close = html.indexOf("</script>", open);
        const old = html.slice(open, close), script = old.replace(from, to);
        const hash = text => "sha256-" + crypto.createHash("sha256").update(text, "utf8").digest("base64");
        if (script === old || !html.includes(hash(old))) process.exit(1);
        fs.writeFileSync(out, html.slice(0, open).replace(hash(old), hash(script)) + script + html.slice(close));' \
        "$@" || fail "spoil_script: $1 has no script to spoil with '$3'"
}

# Pages spoilt on purpose, each with the word its failure must name.
sed -e '/Content-Security-Policy/d' \
    -e 's|<body>|<body><img src="http://127.0.0.1:9/mark.png" alt="">|' brake_errors.html > spoilt_request.html
sed -e 's|</body>|<script>no_such_function();</script></body>|' brake_errors.html > spoilt_script.html
sed -e 's|"texts":{|"texts":{,|' brake_errors.html > spoilt_data.html
sed -e '0,/data-error-place="1"/s//data-other-place="1"/' brake_errors.html > spoilt_marks.html
sed -e 's/ d="M[^"]*"//g' brake_errors.html > spoilt_blank.html
sed -e 's/ не ниже \([0-9]\)/ не ниже 1\1/' brake_errors.html > spoilt_advice.html
sed -e 's/"quoted":"[^"]*"/"quoted":"{0}"/' hostile.html > spoilt_line_text.html
sed -e 's/"N008G01X1F0531"/"N008G01X1F0532"/' brake_errors.html > spoilt_known_text.html
sed -e 's/"N008G01X1F0531","N008G01X1"/null,null/' brake_errors.html > spoilt_texts_left_out.html
sed -e '0,/data-error-places="\([0-9]*\)" data-count="\([0-9]*\)"/s//data-error-places="\1" data-count="1\2"/' \
    more_places.html > spoilt_counted.html
spoil_script brake_errors.html spoilt_tap.html 'drag = {' "if (e.pointerType === 'touch') return; drag = {"
pages+=(spoilt_request.html,brake_errors.json,"external request"
        spoilt_script.html,brake_errors.json,"Content Security Policy"
        spoilt_data.html,brake_errors.json,exception
        spoilt_marks.html,brake_errors.json,data-error-place
        spoilt_blank.html,brake_errors.json,blank
        spoilt_advice.html,brake_errors.json,"advice item"
        spoilt_line_text.html,hostile.json,"about a place: the readout"
        spoilt_known_text.html,brake_errors.json,"known line 9 pointed at",$known
        spoilt_texts_left_out.html,brake_errors.json,"line texts left out with only"
        spoilt_counted.html,more_places.json,"plan: data-error-places marks count"
        spoilt_tap.html,brake_errors.json,"known line 9 tapped",$known)

node "$H33_SRC/tests/e2e/lib/html_page_check.js" --work . --browser "$browser" "${same[@]}" "${pages[@]}" \
    || fail "the pages did not pass (see above)"
