#!/usr/bin/env bash
# Where h33host looks for a plug-in named without a folder: NAME.so beside
# itself, then in the installed tree's plug-in folder; a NAME that already
# ends in .so is that file, not NAME.so.so.  A missing plug-in's message
# names every file looked for.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
host_dir=$(cd "$(dirname "$H33HOST")" && pwd)

run_host() { # args...: status into $status, output in out.txt/err.txt
    set +e
    "$H33HOST" "$@" >out.txt 2>err.txt </dev/null
    status=$?
    set -e
}

run_host no_such_plugin
[ "$status" = 2 ] || fail "a missing plug-in gave status $status, want 2"
grep -qxF "h33host: no such plug-in: no_such_plugin (looked for $host_dir/no_such_plugin.so and $host_dir/../lib/h33/no_such_plugin.so)" err.txt \
    || { cat err.txt; fail "the message does not name both places"; }

run_host no_such_plugin.so
[ "$status" = 2 ] || fail "a missing NAME.so gave status $status, want 2"
grep -qxF "h33host: no such plug-in: no_such_plugin.so (looked for $host_dir/no_such_plugin.so and $host_dir/../lib/h33/no_such_plugin.so)" err.txt \
    || { cat err.txt; fail "NAME.so was looked for as another name"; }

# The test plug-in by its bare name and by its file name: the same call.
run_host --mom-out bare.tcl testplug
[ "$status" = 0 ] || { cat err.txt; fail "testplug gave status $status"; }
cp out.txt bare.out
run_host --mom-out file.tcl testplug.so
[ "$status" = 0 ] || { cat err.txt; fail "testplug.so gave status $status"; }
cmp -s bare.out out.txt && cmp -s bare.tcl file.tcl || fail "testplug.so is not the plug-in testplug"
echo "plug-in lookup: all cases passed"
