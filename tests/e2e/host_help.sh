#!/usr/bin/env bash
# --help documents every option, the three command forms and the exit
# statuses.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
help=$("$H33HOST" --help)
[ "$("$H33HOST" -h)" = "$help" ] || fail "-h and --help differ"
for word in --module --set --set-array --env --filebox --filebox-cancel --menu --menu-cancel \
    --dialog --mom-out --mom-trace --listing --transcript --raw --verbose -h --help --version \
    --reverse --max-feed --acc --centripetal --arc-dist --feed-code --seqno --messages \
    --host-locale --part --temp-dir --report --quiet --out-dir -j --jobs --report-format convert \
    post PLUGIN \
    MOM_run_user_function; do
    grep -q -- "$word\b" <<<"$help" || fail "help lacks $word"
done
for status in 0 1 2 3; do
    grep -qE "^  $status  " <<<"$help" || fail "help lacks exit status $status"
done
# The parameter menu takes as many values as the host's menu has items.
grep -q -- "--menu V1,\.\.\. .*(1 to 14" <<<"$help" || fail "help does not give --menu's 1 to 14 values"
menu_refusal() { "$H33HOST" --menu "$1" ./no-such-plugin.so 2>&1 | grep -c "bad value for --menu" || true; }
[ "$(menu_refusal 1,2,3,4,5,6,7,8,9,10,11,12,13,14)" = 0 ] || fail "--menu refuses 14 values"
[ "$(menu_refusal 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)" = 1 ] || fail "--menu takes 15 values"
echo PASS
