#!/usr/bin/env bash
# Bad usage and plug-ins that cannot be called end with status 2 and a
# message naming the problem.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
echo "not a library" > not_a_plugin.so
lib=$(ls "$H33_BIN"/libufun.* | head -1)

check() { # expected-status message-pattern args...
    local expected=$1 pattern=$2
    shift 2
    set +e
    "$H33HOST" "$@" >out.txt 2>err.txt
    local status=$?
    set -e
    if [ "$status" != "$expected" ] || ! grep -q -- "$pattern" err.txt; then
        cat err.txt; fail "h33host $* gave $status (want $expected)"
    fi
}

check 2 'no such plug-in' ./no_such_plugin.so
check 2 'no such plug-in' no_such_plugin
check 2 'cannot load plug-in' ./not_a_plugin.so
check 2 'has no entry ufusr' "$lib"
check 2 'unknown option --bogus' --bogus "$H33_BIN/testplug.so"
check 2 'no PLUGIN' --raw
check 2 'needs a value' --module
check 2 'bad value for --module' --module x "$H33_BIN/testplug.so"
check 2 'bad value for --set-array' --set-array a=1,,2 "$H33_BIN/testplug.so"
check 2 'bad value for --set' --set novalue "$H33_BIN/testplug.so"
check 2 'unexpected argument' "$H33_BIN/testplug.so" extra
check 2 'exclude each other' --filebox a --filebox-cancel "$H33_BIN/testplug.so"
check 2 'convert needs SOURCE and DEST' convert only_source
check 2 'option of convert only' --reverse 10 convert a b
check 2 'bad value for --feed-code' convert a b --feed-code maybe
check 2 'bad value for --max-feed' convert --max-feed fast a b
check 2 'post needs SCRIPT' post
check 2 'cannot write --listing' --listing /nonexistent-dir/l.txt "$H33_BIN/testplug.so"
if [ "${H33_WITH_TCL:-OFF}" != "ON" ]; then
    echo 'puts hi' > p.tcl
    check 2 'need Tcl' post p.tcl
fi
check 0 '' --set test_in=x "$H33_BIN/testplug.so"
echo PASS
