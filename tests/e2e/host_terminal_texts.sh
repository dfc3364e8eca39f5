#!/usr/bin/env bash
# On a terminal, the interactive file box and parameter menu ask with their
# titles converted from Windows-1251 like every other text (raw with
# --raw).  The terminal is a pseudo-terminal of script(1); skipped (77)
# without it.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
command -v script >/dev/null || { echo "SKIP: no script(1) to give h33host a terminal"; exit 77; }
enter_work
fail_show=(tty.txt)
cp "$H33_SRC/examples/sample.ptp" p1.ptp
on_terminal() { # INPUT H33HOST-ARGS...: the terminal's bytes in tty.txt
    local input=$1
    shift
    printf '%b' "$input" | timeout 60 script -qec "$(printf '%q ' "$H33HOST" "$@")" /dev/null >tty.txt \
        || fail "h33host on a terminal failed"
}
menu_title='Введите параметры преобразования (Enter keeps a value)'
filebox_title='Выберите файл с УП-> для преобразования в формат H33'

case_name=menu
on_terminal '\n\n\n\n\n\n\n' --module 1 --filebox p1.ptp valtor
grep -aqF "$menu_title" tty.txt || fail "the menu's title is not converted"
case_name=filebox
on_terminal '\n' --module 1 --menu 100,1200,50,5,100,0,1 valtor
grep -aqF "$filebox_title" tty.txt || fail "the file box's title is not converted"
case_name=raw
on_terminal '\n' --raw --module 1 --menu 100,1200,50,5,100,0,1 valtor
grep -aqF "$(printf '%s' "$filebox_title" | iconv -f UTF-8 -t CP1251)" tty.txt || fail "--raw converted the title"
echo PASS
