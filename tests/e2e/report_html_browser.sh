#!/usr/bin/env bash
# The HTML report in a real browser.  Headless Chromium opens the pages of
# two fixtures with counted errors and inserted blocks and of real programs
# (when ../shared/realdata is there); tests/e2e/lib/html_page_check.js
# checks each page against the JSON report of the same conversion: no
# console error, no request outside the page, a top view that is not
# blank, one data-error-place mark per error place in the page (the top
# view's), each place marked on every other plot too, and one
# data-inserted mark per inserted line.  Pages spoilt on purpose must fail
# those checks for the reason they were spoilt.  Skipped (77) without
# chromium or node.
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
pages=(brake_errors.html,brake_errors.json corners.html,corners.json)
for real in ugs_electric_turtle lcnc_arcspiral_inch; do
    if [ -f "${H33_REALDATA:-}/$real.src" ]; then
        convert "$real" "$H33_REALDATA/$real.src"
        pages+=("$real.html,$real.json")
    fi
done

# Pages spoilt on purpose, each with the word its failure must name.
sed -e '/Content-Security-Policy/d' \
    -e 's|<body>|<body><img src="http://127.0.0.1:9/mark.png" alt="">|' brake_errors.html > spoilt_request.html
sed -e 's|</body>|<script>no_such_function();</script></body>|' brake_errors.html > spoilt_script.html
sed -e 's|"texts":{|"texts":{,|' brake_errors.html > spoilt_data.html
sed -e '0,/data-error-place="1"/s//data-other-place="1"/' brake_errors.html > spoilt_marks.html
sed -e 's/ d="M[^"]*"//g' brake_errors.html > spoilt_blank.html
pages+=(spoilt_request.html,brake_errors.json,"external request"
        spoilt_script.html,brake_errors.json,"Content Security Policy"
        spoilt_data.html,brake_errors.json,exception
        spoilt_marks.html,brake_errors.json,data-error-place
        spoilt_blank.html,brake_errors.json,blank)

node "$H33_SRC/tests/e2e/lib/html_page_check.js" --work . --browser "$browser" "${pages[@]}" \
    || fail "the pages did not pass (see above)"
