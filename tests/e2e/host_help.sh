#!/usr/bin/env bash
# --help documents every option, the three command forms and the exit
# statuses.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
help=$("$H33HOST" --help)
[ "$("$H33HOST" -h)" = "$help" ] || fail "-h and --help differ"
for word in --module --set --set-array --env --filebox --filebox-cancel --menu --menu-cancel \
    --dialog --mom-out --listing --transcript --raw --verbose -h --help --version \
    --reverse --max-feed --acc --centripetal --arc-dist --feed-code --seqno --messages \
    --part --temp-dir convert post PLUGIN MOM_run_user_function; do
    grep -q -- "$word\b" <<<"$help" || fail "help lacks $word"
done
for status in 0 1 2 3; do
    grep -qE "^  $status  " <<<"$help" || fail "help lacks exit status $status"
done
echo PASS
