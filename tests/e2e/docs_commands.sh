#!/usr/bin/env bash
# Every command in a ```sh block of README.md and docs/*.md runs as written:
# each document's commands run in order (so one may use what an earlier one
# made) in a scratch folder of their own, where examples/ is the project's
# and build/bin/ is this build's bin folder, with an empty standard input
# and a private HOME.  h33host is on no PATH but the one README.md tells a
# reader to set (its line marked "# docs-test: path"), which runs before
# every command as the reader's shell would have it.  Each must exit 0,
# unless its line carries a marker, a comment that the shell ignores:
#
#   COMMAND   # docs-test: path (WHY)     README's PATH setting: run before
#                                         every command, not on its own
#   COMMAND   # docs-test: skip (WHY)     not run here (say why beside it)
#   COMMAND   # docs-test: exit N (WHY)   must exit with status N
#   COMMAND   # docs-test: tcl            runs a post script: not run in a
#                                         build without Tcl (a command with
#                                         "post SCRIPT.tcl" must carry it)
#
# A command is one line, or several joined by a trailing backslash; blank
# lines and lines that are only a comment are not commands.
set -euo pipefail
source "$(dirname "$0")/lib/common.bash"
enter_work
rm -rf scratch
mkdir scratch
bin=$H33_BIN
# No h33host on the PATH the test was given: the docs' own PATH line must
# be what finds it.
PATH=$(printf '%s' "$PATH" | tr ':' '\n' | while read -r dir; do
    [ -n "$dir" ] && [ ! -e "$dir/h33host" ] && printf '%s:' "$dir"; done)
PATH=${PATH%:}
export PATH
! command -v h33host >/dev/null || fail "an h33host stands on the PATH: $(command -v h33host)"

# The commands of one document, each as "LINE<TAB>COMMAND" on one line of
# the list, continuation lines joined.
commands_of() {
    awk '
        /^```sh[ \t]*$/ { inside = 1; next }
        /^```/          { inside = 0; next }
        !inside         { next }
        {
            line = $0
            if (pending != "") { text = pending " " line } else { text = line; start = NR }
            if (line ~ /\\$/) { sub(/\\$/, "", text); pending = text; next }
            pending = ""
            if (text ~ /^[ \t]*(#.*)?$/) next
            print start "\t" text
        }' "$1"
}

# README's PATH line, the one the docs say a reader runs once per shell.
path_command=$(commands_of "$H33_SRC/README.md" | grep -F '# docs-test: path' | cut -f2- || true)
[ "$(printf '%s\n' "$path_command" | grep -c .)" = 1 ] ||
    fail "README.md has not exactly one command marked '# docs-test: path'"

checked=0
skipped=0
for doc in "$H33_SRC/README.md" "$H33_SRC"/docs/*.md; do
    name=$(basename "$doc" .md)
    folder="$H33_WORK/scratch/$name"
    mkdir -p "$folder/build" "$folder/home"
    ln -s "$H33_SRC/examples" "$folder/examples"
    ln -s "$bin" "$folder/build/bin"
    while IFS=$'\t' read -r line command; do
        case_name="${doc#"$H33_SRC"/}:$line"
        [[ "$command" =~ \#\ docs-test:\ path ]] && continue
        if [[ "$command" =~ \#\ docs-test:\ skip ]]; then
            [[ "$command" =~ \#\ docs-test:\ skip\ \(.+\) ]] || fail "a skip without its reason: $command"
            skipped=$((skipped + 1))
            continue
        fi
        if [[ "$command" =~ (^|[[:space:]])post[[:space:]]+[^[:space:]]+\.tcl ]] &&
            ! [[ "$command" =~ \#\ docs-test:\ tcl ]]; then
            fail "a post-script command without '# docs-test: tcl': $command"
        fi
        if [[ "$command" =~ \#\ docs-test:\ tcl ]] && [ "${H33_WITH_TCL:-OFF}" != ON ]; then
            skipped=$((skipped + 1))
            continue
        fi
        want=0
        if [[ "$command" =~ \#\ docs-test:\ exit\ ([0-9]+) ]]; then
            want=${BASH_REMATCH[1]}
        fi
        set +e
        ( cd "$folder" && HOME="$folder/home" XDG_CONFIG_HOME= timeout 300 bash -c "$path_command
$command" \
              </dev/null >"$H33_WORK/out.txt" 2>"$H33_WORK/err.txt" )
        status=$?
        set -e
        if [ "$status" != "$want" ]; then
            tail -n 20 "$H33_WORK/out.txt" "$H33_WORK/err.txt"
            fail "status $status (want $want): $command"
        fi
        checked=$((checked + 1))
    done < <(commands_of "$doc")
done
[ "$checked" -gt 0 ] || fail "no documented command found"
echo "PASS: $checked documented commands ran as written ($skipped marked as not run here)"
