#!/usr/bin/env bash
# A long real program for the benchmarks: the blocks of every real program
# in REALDATA_DIR (its lines that start with N), one program after another
# and again, after one "%" line, until BLOCKS blocks:
#   real_program.sh REALDATA_DIR BLOCKS OUT
# The converter renumbers every block, so the repeated numbers do not
# matter; each program's own header comments are left out.
set -euo pipefail
realdata=$1 blocks=$2 out=$3
body=$(mktemp)
trap 'rm -f "$body"' EXIT
cat "$realdata"/*.src | tr -d '\r' | grep '^N' >"$body"
per_round=$(wc -l <"$body")
[ "$per_round" -gt 0 ] || { echo "real_program.sh: no blocks in $realdata/*.src" >&2; exit 2; }
{
    echo '%'
    for ((n = 0; n + per_round <= blocks; n += per_round)); do cat "$body"; done
    head -n "$((blocks % per_round))" "$body"
} >"$out"
