#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS, all at once, each on its
# seed corpus (fuzz/corpus/TARGET, read only) and a working corpus in
# BUILD/corpus/TARGET.  Inputs that break an invariant or crash land in
# BUILD/findings/TARGET/; the status is 1 when there are any.
#   fuzz/run.sh BUILD [SECONDS] [TARGET...]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
    targets=(fuzz_block_words fuzz_conversion fuzz_time_estimate fuzz_settings_store
             fuzz_dialog_template fuzz_command_line fuzz_report_writers)
fi

for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    ( cd "$build/findings/$target" &&
      "$build/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
          -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
          "$build/corpus/$target" "$here/corpus/$target" >"$build/findings/$target.log" 2>&1 ) &
done
wait || true

found=0
for target in "${targets[@]}"; do
    runs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$build/findings/$target.log" | awk '{print $2}' | tail -1)
    inputs=$(find "$build/findings/$target" -type f | wc -l)
    printf '%-22s %10s executions in %s s, %s finding(s)\n' "$target" "${runs:-?}" "$seconds" "$inputs"
    if [ "$inputs" != 0 ]; then
        found=1
        grep -a -m1 -E 'invariant broken|ERROR: AddressSanitizer|runtime error|ERROR: libFuzzer' \
            "$build/findings/$target.log" | sed 's/^/    /' || true
    fi
done
echo "findings: $build/findings/<target>/ (logs: $build/findings/<target>.log);"
echo "replay one with: $build/<target> <file>"
exit $found
