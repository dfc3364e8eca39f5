#!/usr/bin/env bash
# docs/mom-interface.md against the plug-ins: each call of its tables is
# made in the situations the page describes (lib/mom_interface_post.tcl)
# twice, once with h33host's --mom-trace dumps before and after each call,
# once with Tcl traces on every name the plug-ins hold.  Then
#   - every variable a call reads is on its page as an input or an output,
#     every variable it writes as an output, and every variable listed is
#     read (inputs) or written (outputs) by some call;
#   - arrays are read and written with exactly the element count listed,
#     scalars as scalars, and every output changed by a call has the type
#     listed (text, whole number, integer, double);
#   - the outcome tables hold: valtor's mom_valtor_error and count, kesvan's
#     mom_case_button, nothing created by Cancel and Back;
#   - the environment tables name exactly what the plug-ins' sources look up;
#   - the page's Tcl snippets run and give what the page says.
set -euo pipefail
source "$(dirname "$0")/lib/tcl_post.bash"
export LC_ALL=C # the dumps hold Windows-1251 bytes
page=$H33_SRC/docs/mom-interface.md
post=$H33_SRC/tests/e2e/lib/mom_interface_post.tcl
work=$PWD
rm -rf ./* 2>/dev/null || true
mkdir -p home tmp
export HOME="$work/home"
unset XDG_CONFIG_HOME UGII_TEMP_DIR TEMP
cp "$H33_DATA/entry_basic.ptp" source.ptp

# ---- the page's tables -----------------------------------------------------
# GROUP.inputs, GROUP.outputs: "NAME TYPE" (NAME without mom_); GROUP.env:
# "NAME WHERE"; outcomes: "LABEL|ERROR|COUNT"; closings: "LABEL|BUTTON";
# snippet-N.tcl: the page's N-th Tcl block.
awk -v dir="$work" '
    function cell(i,  c) { c = cols[i]; gsub(/^[ \t]+|[ \t]+$/, "", c); return c }
    function plain(c) { gsub(/`/, "", c); return c }
    /^```tcl/ { snippet++; inside = 1; file = dir "/snippet-" snippet ".tcl"; printf "" > file; next }
    inside && /^```/ { inside = 0; close(file); next }
    inside { print > file; next }
    /^## valtor called by a post/ { group = "valtor"; next }
    /^## valtor called interactively/ { group = "interactive"; next }
    /^## kesvan/ { group = "kesvan"; next }
    /^## / { group = ""; next }
    /^### Inputs/ { table = "inputs"; next }
    /^### Outputs/ { table = "outputs"; next }
    /^### Environment/ { table = "env"; next }
    /^\| outcome \|/ { table = "outcomes"; next }
    /^\| closing \|/ { table = "closings"; next }
    group == "" || !/^\| / || /^\|---/ { next }
    {
        split($0, cols, "|")
        if (table == "outcomes") { print cell(2) "|" plain(cell(3)) "|" plain(cell(4)) > (dir "/outcomes"); next }
        if (table == "closings") { print cell(2) "|" plain(cell(3)) > (dir "/closings"); next }
        if (cell(2) !~ /^`/) next
        name = plain(cell(2)); sub(/^mom_/, "", name)
        type = cell(3); gsub(/ /, "_", type)
        print name, type > (dir "/" group "." table)
    }' "$page"
for group in valtor interactive kesvan; do
    for table in inputs outputs env; do
        touch "$group.$table"
    done
done
[ -s valtor.inputs ] && [ -s valtor.outputs ] && [ -s kesvan.inputs ] && [ -s kesvan.outputs ] \
    || fail "the page's tables were not found"
[ -s outcomes ] && [ -s closings ] && [ -s snippet-2.tcl ] || fail "the page's outcome tables or snippets were not found"

# Every word of the two plug-ins' binaries is a name that may be read.
cat "$H33_BIN/valtor.so" "$H33_BIN/kesvan.so" | LC_ALL=C tr -c 'A-Za-z0-9_' '\n' |
    awk 'length($0) > 0 && length($0) < 64' | LC_ALL=C sort -u >names.txt

# ---- the calls ---------------------------------------------------------------
printf 'ok\n' >ok.act
printf 'cancel\n' >cancel.act
printf 'back\n' >back.act
: >ended.act
kesvan_dialogs=(--dialog ok.act --dialog cancel.act --dialog ok.act --dialog back.act
    --dialog back.act --dialog ended.act --dialog cancel.act --dialog cancel.act)
for mode in dump trace; do
    for group in valtor interactive kesvan; do
        rm -rf home/* tmp/*
        options=(--transcript "$group.$mode.transcript")
        if [ $mode = dump ]; then
            rm -rf "dumps-$group" && mkdir "dumps-$group"
            options+=(--mom-trace "dumps-$group")
        fi
        case $group in
        valtor) options+=(--env "UGII_TEMP_DIR=$work/tmp") ;;
        interactive) options+=(--module 1 --filebox "$work/source.ptp" --menu 100) ;;
        kesvan) options+=(--env "UGII_CAM_POST_DIR=$H33_SRC/examples/" "${kesvan_dialogs[@]}") ;;
        esac
        case_name="$group $mode"
        expect_status 0 "$group.$mode.out" "$group.$mode.err" "$H33HOST" "${options[@]}" \
            post "$post" $mode $group "$work"
    done
done

# ---- reads and writes (the traces) -------------------------------------------
for group in valtor interactive kesvan; do
    case_name="$group: variables"
    listed_in=$(cut -d' ' -f1 "$group.inputs" | sort -u)
    listed_out=$(cut -d' ' -f1 "$group.outputs" | sort -u)
    read_names=$(awk '$2 == "read" { sub(/^mom_/, "", $3); print $3 }' "$group.reads" | sort -u)
    written=$(awk '$2 == "write" { sub(/^mom_/, "", $3); print $3 }' "$group.reads" | sort -u)
    unlisted=$(comm -23 <(printf '%s\n' $written) <(printf '%s\n' $listed_out))
    [ -z "$unlisted" ] || fail "written but not listed as outputs: $unlisted"
    unlisted=$(comm -23 <(printf '%s\n' $read_names) <(printf '%s\n' $listed_in $listed_out | sort -u))
    [ -z "$unlisted" ] || fail "read but not listed: $unlisted"
    unused=$(comm -13 <(printf '%s\n' $written) <(printf '%s\n' $listed_out))
    [ -z "$unused" ] || fail "listed as outputs but never written: $unused"
    unused=$(comm -13 <(printf '%s\n' $read_names) <(printf '%s\n' $listed_in))
    [ -z "$unused" ] || fail "listed as inputs but never read: $unused"

    # Element counts and scalars: "double_array_(N)" reads (inputs) and
    # writes (outputs) elements 0 .. N-1 and no other; in the call
    # long_arrays, where every array has more, an input's reads are
    # exactly those.
    while read -r table op; do
        while read -r name type; do
            indices=$(awk -v n="mom_$name" -v op=$op '$2 == op && $3 == n { print $4 }' "$group.reads" | sort -u)
            [ -n "$indices" ] || continue
            if [[ $type =~ ^double_array_\(([0-9]+)\)$ ]]; then
                count=${BASH_REMATCH[1]}
                want=$(seq 0 $((count - 1)) | sort -u)
                [ "$indices" = "$want" ] || fail "$op of mom_$name: elements $(echo $indices), the page says $count"
                if [ $op = read ] && grep -q "^long_arrays " "$group.trace.calls"; then
                    got=$(awk -v n="mom_$name" '$1 == "long_arrays" && $2 == "read" && $3 == n { print $4 }' "$group.reads" | sort -u)
                    [ "$got" = "$want" ] || fail "mom_$name read beyond $count elements: $(echo $got)"
                fi
            else
                [ "$indices" = - ] || fail "$op of mom_$name as an array, the page says $type"
            fi
        done <"$group.$table"
    done <<<"inputs read
outputs write"
done

# ---- the dumps around each call --------------------------------------------------
# dump_value FILE NAME: the text of a scalar (braces removed), "<array>" for
# an array, "<none>" when absent.
dump_value() {
    awk -v n="mom_$2" '
        $2 == n { sub(/^set [^ ]+ /, ""); if ($0 ~ /^\{.*\}$/) $0 = substr($0, 2, length($0) - 2); print; found = 1; exit }
        index($2, n "(") == 1 { print "<array>"; found = 1; exit }
        END { if (!found) print "<none>" }' "$1"
}
# changed BEFORE AFTER: the names (without mom_) whose lines differ.
changed() {
    diff "$1" "$2" | sed -n 's/^[<>] set mom_\([A-Za-z0-9_]*\).*/\1/p' | sort -u
}
for group in valtor interactive kesvan; do
    n=0
    while read -r label plugin; do
        n=$((n + 1))
        case_name="$group: $label"
        before=$(printf 'dumps-%s/%03d-%s-before.tcl' $group $n $plugin)
        after=$(printf 'dumps-%s/%03d-%s-after.tcl' $group $n $plugin)
        [ -f "$before" ] && [ -f "$after" ] || fail "no --mom-trace dumps $before, $after"
        for name in $(changed "$before" "$after"); do
            type=$(awk -v n="$name" '$1 == n { print $2 }' "$group.outputs")
            [ -n "$type" ] || fail "mom_$name changed but is no output"
            value=$(dump_value "$after" "$name")
            [ "$value" = "<none>" ] && continue
            case $type in
            text) [ "$value" != "<array>" ] || fail "mom_$name is an array, the page says text" ;;
            "text_(whole_number)" | integer)
                [[ $value =~ ^-?[0-9]+$ ]] || fail "mom_$name is '$value', the page says $type" ;;
            double) [[ $value =~ ^-?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$ && $value =~ [.eE] ]] ||
                fail "mom_$name is '$value', the page says a double" ;;
            double_array_*) [ "$value" = "<array>" ] || fail "mom_$name is '$value', the page says an array" ;;
            *) fail "mom_$name has the type '$type', which the page does not explain" ;;
            esac
        done
        echo "$group $label $before $after" >>calls.list
    done <"$group.dump.calls"
    cmp -s "$group.dump.calls" "$group.trace.calls" || fail "$group: the two runs made other calls"
done
# after GROUP LABEL: the dump after that call; before likewise.
after_of() { awk -v g=$1 -v l=$2 '$1 == g && $2 == l { print $4 }' calls.list; }
before_of() { awk -v g=$1 -v l=$2 '$1 == g && $2 == l { print $3 }' calls.list; }

# valtor's outcomes.
while IFS='|' read -r outcome error count; do
    case_name="outcome $outcome"
    case $outcome in
    converted) labels=converted ;;
    "source unreadable") labels=source_unreadable ;;
    "output not writable") labels=output_not_writable ;;
    "stopped before converting") labels="stopped_no_files stopped_no_settings" ;;
    *) fail "an outcome this test does not know" ;;
    esac
    for label in $labels; do
        file=$(after_of valtor $label)
        got=$(dump_value "$file" valtor_error)
        [ "$got" = "$error" ] || fail "$label: mom_valtor_error $got, the page says $error"
        got=$(dump_value "$file" valtor_error_count)
        case $count in
        "1 or more") [ "$got" -ge 1 ] || fail "$label: mom_valtor_error_count $got" ;;
        [0-9]*) [ "$got" = "$count" ] || fail "$label: mom_valtor_error_count $got, the page says $count" ;;
        *) [[ $got =~ ^[0-9]+$ ]] || fail "$label: mom_valtor_error_count $got" ;;
        esac
        # Nothing of the earlier call stands.
        for name in valtor_time valtor_time2 SUMX SUMY SUMZ; do
            [[ $(dump_value "$file" $name) =~ ^-?[0-9]+$ ]] || fail "$label: mom_$name not written"
        done
    done
done <outcomes
case_name="stopped run"
file=$(after_of valtor stopped_no_files)
for name in valtor_time valtor_time2 SUMX SUMY SUMZ; do
    [ "$(dump_value "$file" $name)" = 0 ] || fail "mom_$name of the earlier call stands"
done
[ "$(dump_value "$file" valtor_report_error)" != earlier ] || fail "the earlier reason stands"

# kesvan's closings.
while IFS='|' read -r closing button; do
    case_name="closing $closing"
    case $closing in
    OK) label=ok ;;
    Cancel) label=cancel ;;
    "actions ended") label=actions_ended ;;
    Back) label=back ;;
    "template not loaded") label=template_not_loaded ;;
    *) fail "a closing this test does not know" ;;
    esac
    file=$(after_of kesvan $label)
    got=$(dump_value "$file" case_button)
    if [ "$button" = "not written" ]; then
        [ "$got" = "$(dump_value "$(before_of kesvan $label)" case_button)" ] || fail "mom_case_button written: $got"
    else
        [ "$got" = "$button" ] || fail "mom_case_button $got, the page says $button"
    fi
done <closings
# given_back BEFORE AFTER: the names whose values differ other than as the
# same number (the post's 11 comes back as the double 11.0).
given_back() {
    diff <(as_numbers "$1") <(as_numbers "$2") | sed -n 's/^[<>] set mom_\([A-Za-z0-9_]*\).*/\1/p' | sort -u
}
as_numbers() {
    awk '{ v = $0; sub(/^set [^ ]+ /, "", v); if (v ~ /^\{.*\}$/) v = substr(v, 2, length(v) - 2)
           if (v ~ /^-?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$/) v = sprintf("%.15g", v + 0)
           print $2, v }' "$1" | sed 's/^/set /'
}
case_name="kesvan gives back"
[ "$(changed "$(before_of kesvan template_not_loaded)" "$(after_of kesvan template_not_loaded)")" = case_button ] ||
    fail "a template that does not load writes more than mom_case_button"
for label in cancel actions_ended back back_none_set long_arrays short_arrays; do
    extra=$(given_back "$(before_of kesvan $label)" "$(after_of kesvan $label)" | grep -vx case_button || true)
    [ -z "$extra" ] || fail "$label changed the post's variables: $(echo $extra)"
done
# The short arrays are named with their first missing element.
while read -r name type; do
    [[ $type =~ ^double_array_\(([0-9]+)\)$ ]] || continue
    line="[status] MOM array element does not exist: mom_$name($((BASH_REMATCH[1] - 1)))"
    grep -qxF "$line" kesvan.dump.transcript || fail "no line [$line]"
done <kesvan.inputs

# ---- environment: what the sources look up --------------------------------------
case_name="environment"
looked_up() { # FILES...: "NAME WHERE" of every literal lookup
    { grep -ho 'UF_translate_variable("[A-Za-z0-9_]*"' "$@" || true; } | sed 's/.*("\(.*\)"/\1 host/'
    { grep -ho 'getenv("[A-Za-z0-9_]*")' "$@" || true; } | sed 's/.*("\(.*\)")/\1 process/'
}
sources() { find "$@" -name '*.cpp' -o -name '*.h'; }
cd "$H33_SRC"
looked_up $(sources converter | grep -v plugin/interactive.cpp) /dev/null | sort -u >"$work/valtor.looked"
looked_up converter/plugin/interactive.cpp /dev/null | sort -u >"$work/interactive.looked"
looked_up $(sources options_dialog platform) /dev/null | sort -u >"$work/kesvan.looked"
cd "$work"
for group in valtor interactive kesvan; do
    sort -u "$group.env" | cmp -s - "$group.looked" ||
        fail "$group: the page lists [$(tr '\n' ' ' <"$group.env")], the sources look up [$(tr '\n' ' ' <"$group.looked")]"
done

# ---- the snippets -----------------------------------------------------------------
case_name="snippets"
grep -qx 'reason: отчёт .*report.txt не записан: .*' valtor.dump.out || fail "the reason is not converted: $(grep '^reason' valtor.dump.out)"
grep -qx 'end code: M30' kesvan.dump.out || fail "the end code: $(grep '^end code' kesvan.dump.out)"
echo PASS
