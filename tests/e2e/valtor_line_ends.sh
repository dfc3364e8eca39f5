#!/usr/bin/env bash
# A CR LF program stays CR LF: the braking and stop blocks valtor inserts
# take the line end of the block they follow, so that every line of the
# converted program ends as the source's lines do; apart from the carriage
# returns it is the program the LF source converts into.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -f ./*.ptp ./*.h33
sample="$H33_SRC/examples/sample.ptp"
sed 's/$/\r/' "$sample" >crlf.ptp
for name in sample crlf; do
    source_file=$sample
    [ "$name" = crlf ] && source_file=crlf.ptp
    "$H33HOST" convert --quiet --temp-dir . "$source_file" "$name.h33" >/dev/null 2>&1 ||
        fail "$name: exit status $?"
done
# The sample's conversion inserts blocks (N000F... at corners and stops).
[ "$(wc -l <sample.h33)" -gt "$(wc -l <"$sample")" ] || fail "the sample no longer gets inserted blocks"
lines=$(wc -l <crlf.h33)
crlf=$(grep -c $'\r$' crlf.h33 || true)
[ "$crlf" = "$lines" ] || fail "$crlf of $lines lines end in CR LF"
! grep -q $'\r$' sample.h33 || fail "the LF source got a carriage return"
sed 's/\r$//' crlf.h33 | cmp -s - sample.h33 || fail "without its carriage returns, not the LF conversion"
echo ok
