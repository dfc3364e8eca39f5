#!/usr/bin/env bash
# The JSON and CSV reports of every real program, with feed codes and with
# plain feeds, checked against the programs themselves (h33reportcheck).
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
if [ ! -d "${H33_REALDATA:-}" ]; then
    echo "SKIP: no real programs at ${H33_REALDATA:-(unset)} (H33_REALDATA names the folder)"
    exit 77
fi
source "$(dirname "$0")/lib/report_check.bash"
enter_work
for source in "$H33_REALDATA"/*.src; do
    name=$(basename "$source" .src)
    case_name=$name
    check_reports "$name" "$source"
    check_reports "$name.plain" "$source" --feed-code OFF
done
echo "ok"
