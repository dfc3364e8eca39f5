#!/usr/bin/env bash
# The HTML page's style sheet and script: report.js is valid JavaScript
# (node --check), and a page written by h33host holds report.css and
# report.js byte for byte, with a Content-Security-Policy that admits
# exactly those two by their SHA-256 (and no 'unsafe-inline').  Skipped
# (77) without node.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"

if ! command -v node >/dev/null; then
    echo "SKIP: the page assets test needs node"
    exit 77
fi
rm -rf "$H33_WORK"
enter_work

assets="$H33_SRC/converter/report"
node --check "$assets/report.js" || fail "report.js is not valid JavaScript"

capture sample.list sample.err "$H33HOST" convert --temp-dir . --messages OFF \
    --report sample.html "$H33_DATA/entry_brake_errors.ptp" sample.up
[ -s sample.html ] || fail "no page"

node -e '
const fs = require("fs"), crypto = require("crypto");
const [page, css, js] = process.argv.slice(1).map(f => fs.readFileSync(f, "utf8"));
const fail = m => { console.error("FAIL: " + m); process.exit(1); };
const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(page);
if (!policy) fail("no Content-Security-Policy");
if (policy[1].includes("unsafe-inline")) fail("the policy admits unsafe-inline: " + policy[1]);
const hash = text => "sha256-" + crypto.createHash("sha256").update(text, "utf8").digest("base64");
const style = /<style>([\s\S]*?)<\/style>/.exec(page), script = /<script>([\s\S]*?)<\/script>/.exec(page);
if (!style || style[1] !== css) fail("the page does not hold report.css as it is");
if (!script || script[1] !== js) fail("the page does not hold report.js as it is");
for (const [what, text] of [["style-src", css], ["script-src", js]])
  if (!policy[1].includes(what + " \x27" + hash(text) + "\x27"))
    fail(what + " does not name " + hash(text) + ": " + policy[1]);
if ((page.match(/<script>/g) || []).length !== 1) fail("more than one script of its own");
console.log("ok: the page holds report.css and report.js, admitted by their hashes");
' sample.html "$assets/report.css" "$assets/report.js" || fail "the page's assets (see above)"
