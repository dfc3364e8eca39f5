#!/usr/bin/env bash
# Two file systems hand out the same inode numbers: files on two of them
# that share one are two files.  h33host does not refuse them as one file
# of the run, and valtor does not take an output for its source.  The two
# file systems are fresh tmpfs mounts in a mount namespace of the test's
# own (unshare -m), where the first file made on each gets the same inode
# number; skipped (77) where namespaces or mounts are not allowed.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf -- ./* 2>/dev/null || true
command -v unshare >/dev/null || { echo "SKIP: no unshare(1)"; exit 77; }
mkdir a b c
if ! unshare -m sh -c 'mount -t tmpfs none a && mount -t tmpfs none b' 2>/dev/null; then
    echo "SKIP: no mount namespace with tmpfs mounts here"
    exit 77
fi
cp "$H33_DATA/entry_basic.ptp" source.ptp
fail_show=(out.txt err.txt)

# Inside the namespace: the first file of each mount, then the runs.
unshare -m bash -s "$H33HOST" "$PWD" <<'INSIDE' >inside.txt 2>&1 || { cat inside.txt; exit 1; }
set -eu
host=$1 work=$2
cd "$work"
mount -t tmpfs none a
mount -t tmpfs none b
mount -t tmpfs none c
cp source.ptp a/s.ptp      # SOURCE, the first file on a
: > b/o.up                 # DEST, the first file on b
read -r dev_a ino_a < <(stat -c '%d %i' a/s.ptp)
read -r dev_b ino_b < <(stat -c '%d %i' b/o.up)
echo "a/s.ptp device $dev_a inode $ino_a, b/o.up device $dev_b inode $ino_b"
if [ "$ino_a" != "$ino_b" ] || [ "$dev_a" = "$dev_b" ]; then
    echo "NOT ARRANGED"
    exit 0
fi
mkdir -p log
status=0
"$host" convert a/s.ptp b/o.up --temp-dir log >out.txt 2>err.txt || status=$?
echo "convert status $status"
[ -s b/o.up ] && echo "DEST written"
# The listing, the first file on c: again the source's inode number.
: > c/l.txt
echo "c/l.txt inode $(stat -c %i c/l.txt)"
status=0
"$host" --listing c/l.txt convert a/s.ptp out.up --temp-dir log >out2.txt 2>err2.txt || status=$?
echo "listing status $status"
INSIDE
cat inside.txt
if grep -q "NOT ARRANGED" inside.txt; then
    echo "SKIP: the two mounts did not give their first files one inode number"
    exit 77
fi
case_name=dest_on_another_file_system
grep -q "convert status 0" inside.txt || fail "SOURCE and DEST with one inode number on two file systems: $(cat err.txt)"
grep -q "DEST written" inside.txt || fail "no program written"
case_name=listing_on_another_file_system
ino=$(sed -n 's/^a\/s.ptp device [0-9]* inode \([0-9]*\),.*/\1/p' inside.txt)
grep -q "c/l.txt inode $ino\$" inside.txt || { echo "SKIP: the listing did not get the source's inode number"; exit 77; }
grep -q "listing status 0" inside.txt || fail "SOURCE and --listing with one inode number on two file systems: $(cat err2.txt)"
echo PASS
