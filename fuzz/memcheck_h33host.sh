#!/bin/sh
# Stands in for h33host in the memcheck build: runs the real one (beside
# it, as h33host.real) under valgrind.  A memory error or a definite leak
# makes the exit status 99; every report is kept in $H33_MEMCHECK_LOGS.
# A test that copies h33host elsewhere copies this script: the real binary
# ($H33_MEMCHECK_REAL) is then put beside the copy, so that it looks for
# its plug-ins where the copy is.
here=$(dirname "$0")
real="$here/h33host.real"
if [ ! -e "$real" ] && [ -n "${H33_MEMCHECK_REAL:-}" ]; then
    cp "$H33_MEMCHECK_REAL" "$real" || exit 98
fi
logs=${H33_MEMCHECK_LOGS:-$here/memcheck-logs}
mkdir -p "$logs"
exec valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
    --show-leak-kinds=definite --suppressions="${H33_MEMCHECK_SUPP:-$here/memcheck.supp}" \
    --log-file="$logs/h33host.%p.log" "$real" "$@"
