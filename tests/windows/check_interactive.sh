# Windows tests, the interactive conversion (sourced by tests/windows/run.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

# Interactive conversion (started outside the machining application): the
# file box names the source, the program goes to SOURCE_n33.up.
i=$WORK/interactive
mkdir -p "$i/lin" "$i/win"
source=$DATA/entry_basic.ptp
[ -f "$source" ] || source=${sources[0]:-/dev/null}
for side in lin win; do cp "$source" "$i/$side/p1.ptp"; done
"$LINUX_HOST" --module 1 --filebox "$i/lin/p1.ptp" --menu 100,1200,50,5,100,5,1 \
  --listing "$i/lin/listing" valtor > /dev/null 2>&1 < /dev/null
echo $? > "$i/lin/rc"
win /dev/null "$i/win/stderr" "$WIN_HOST" --module 1 --filebox "$i/win/p1.ptp" --menu 100,1200,50,5,100,5,1 \
  --listing "$i/win/listing" valtor < /dev/null
echo $? > "$i/win/rc"
if [ ! -s "$i/lin/p1.ptp_n33.up" ]; then
  fail interactive.program "the Linux run wrote no p1.ptp_n33.up (status $(cat "$i/lin/rc"))"
elif [ ! -f "$i/win/p1.ptp_n33.up" ]; then
  fail interactive.program "h33host.exe wrote no p1.ptp_n33.up (status $(cat "$i/win/rc"))"
else
  to_crlf "$i/lin/p1.ptp_n33.up" "$i/expected.crlf"
  check interactive.program "p1.ptp_n33.up is not the Linux program with CR LF" cmp -s "$i/expected.crlf" "$i/win/p1.ptp_n33.up"
fi
# The listing names the files; with the directories made equal it is the
# Linux listing.
if [ -s "$i/lin/listing" ] && [ -f "$i/win/listing" ] &&
   cmp -s <(perl -0777 -pe 's/\r\n/\n/g' "$i/lin/listing") \
          <(perl -0777 -pe 's/\r\n/\n/g; s{\Q'"$i"'/win/\E}{'"$i"'/lin/}g' "$i/win/listing"); then
  pass interactive.listing
else
  fail interactive.listing "the listing differs from the Linux run's"
fi
