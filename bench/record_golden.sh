#!/usr/bin/env bash
# Re-records the checksums that the identical-output test
# (tests/e2e/identical_output.sh) compares against.  Run it only when a
# deliberate change of the converter's behaviour has landed, and say so in
# the commit that carries the new manifest:
#   bench/record_golden.sh [BUILD_DIR]        (default: build)
# It regenerates the 200 programs with the built h33gen, converts every
# fixture, real program and generated program with the built h33host, and
# writes one sha256 line per output to tests/data/golden/manifest.sha256
# (the real programs of $H33_REALDATA, by default ../shared/realdata, to
# real.sha256, which identical_output_realdata.sh compares).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/bench/golden_outputs.sh" "$build/bin/h33host" "$build/bin/h33gen" \
    "$root/tests/data" "${H33_REALDATA:-$root/../shared/realdata}" "$work/out"
cd "$work/out"
golden=$root/tests/data/golden
mkdir -p "$golden"
files=$(ls | grep -v '\.src$' | grep -v '^real_' | LC_ALL=C sort)
sha256sum $files >"$golden/manifest.sha256"
if ls real_* >/dev/null 2>&1; then
    sha256sum $(ls real_* | grep -v '\.src$' | LC_ALL=C sort) >"$golden/real.sha256"
fi
echo "recorded $(wc -l <"$golden/manifest.sha256") outputs (+ $(wc -l <"$golden/real.sha256" 2>/dev/null || echo 0) of real programs) in $golden"
