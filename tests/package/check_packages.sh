#!/usr/bin/env bash
# The release archives hold what they should, stripped, and what they hold
# runs where it is unpacked; `make install` with DESTDIR gives a tree that
# runs from its new place.
#   tests/package/check_packages.sh BUILD_DIR [WIN_BUILD_DIR]
# The Windows zip is checked when WIN_BUILD_DIR holds one (else it says it
# skipped it); under wine too when wine is installed.
set -euo pipefail
build=$(cd "$1" && pwd)
win_build=""
[ -n "${2:-}" ] && [ -d "$2" ] && win_build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(h33 VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
work=$build/package-check
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL [package]: $*"; exit 1; }
[ -n "$version" ] || fail "no project(h33 VERSION ...) in CMakeLists.txt"
# The change log's first entry is this version.
first_entry=$(grep -m1 '^## ' "$root/CHANGELOG.md" | sed 's/^## \([^ ]*\).*/\1/')
[ "$first_entry" = "$version" ] || fail "CHANGELOG.md starts with $first_entry, the project is $version"

# The archive's files (no folders), sorted, against the expected list.
expect_contents() { # LISTING-FILE EXPECTED...
    local listing=$1
    shift
    printf '%s\n' "$@" | LC_ALL=C sort >"$work/expected.txt"
    grep -v '/$' "$listing" | LC_ALL=C sort >"$work/got.txt"
    diff -u "$work/expected.txt" "$work/got.txt" || fail "$(basename "$listing" .txt): unexpected contents"
}
docs=()
# The docs and every image they show (report.md's screenshot).
for doc in "$root"/docs/*.md "$root"/docs/*.png; do docs+=("share/doc/h33/docs/$(basename "$doc")"); done
dialogs=()
for act in "$root"/examples/dialog/*; do dialogs+=("share/h33/dialog/$(basename "$act")"); done

# ---- Linux tar.gz -----------------------------------------------------------
linux=$(ls "$build"/packages/h33-"$version"-linux-*.tar.gz 2>/dev/null | head -1)
[ -f "$linux" ] || fail "no h33-$version-linux-*.tar.gz in $build/packages"
top=$(basename "$linux" .tar.gz)
tar tzf "$linux" | sed "s|^$top/||" >"$work/linux.txt"
expect_contents "$work/linux.txt" bin/h33host lib/h33/valtor.so lib/h33/kesvan.so lib/h33/libufun.so \
    lib/h33/libugopenint.so share/h33/kesvan.dlg share/h33/post/post_end.tcl share/h33/sample.ptp \
    "${dialogs[@]}" share/doc/h33/README.md share/doc/h33/LICENSE share/doc/h33/CHANGELOG.md "${docs[@]}"
tar xzf "$linux" -C "$work"
for binary in bin/h33host lib/h33/valtor.so lib/h33/kesvan.so lib/h33/libufun.so lib/h33/libugopenint.so; do
    ! readelf -S "$work/$top/$binary" | grep -qE '\.(symtab|debug_info)' || fail "$binary is not stripped"
done

# A tree runs from wherever it is: h33host finds the plug-ins and the host
# libraries by its own place, and converts as the build does.
run_tree() { # TREE
    local tree=$1
    ( cd "$work" && env -u LD_LIBRARY_PATH "$tree/bin/h33host" convert "$tree/share/h33/sample.ptp" tree.up \
          --temp-dir . >tree.lst 2>tree.err ) || { cat "$work/tree.err"; fail "$tree: convert failed"; }
    ( cd "$work" && "$build/bin/h33host" convert "$tree/share/h33/sample.ptp" build.up --temp-dir . \
          >/dev/null 2>&1 ) || fail "the build's h33host failed"
    cmp -s "$work/tree.up" "$work/build.up" || fail "$tree: converted differently from the build"
    ( cd "$work" && HOME="$work" XDG_CONFIG_HOME= env -u LD_LIBRARY_PATH "$tree/bin/h33host" \
          --env "UGII_CAM_POST_DIR=$tree/share/h33/" --dialog "$tree/share/h33/dialog/accept.act" \
          --mom-out tree.mom kesvan >/dev/null 2>"$work/tree.err" ) || { cat "$work/tree.err"; fail "$tree: kesvan failed"; }
    grep -q '^set mom_case_method ' "$work/tree.mom" || fail "$tree: kesvan gave no method"
    [ "$("$tree/bin/h33host" --version)" = "h33host $version" ] || fail "$tree: --version"
    # The docs name the examples where the tree has them, and every file
    # they name below share/h33/ is there.
    ! grep -rq 'examples/' "$tree/share/doc/h33" || fail "$tree: the docs name examples/ of the checkout"
    for named in $(grep -rhoE 'share/h33/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$tree/share/doc/h33" | sort -u); do
        [ -e "$tree/${named}" ] || [ -e "$tree/${named%/*}" ] || fail "$tree: the docs name $named, which is not installed"
    done
}
run_tree "$work/$top"

# ---- make install: PREFIX and DESTDIR ------------------------------------------
DESTDIR="$work/destdir" cmake --install "$build" --prefix /opt/h33 >/dev/null
run_tree "$work/destdir/opt/h33"
echo "ok: $(basename "$linux") and an installed tree (DESTDIR, PREFIX)"

# ---- Windows zip --------------------------------------------------------------
zip=""
[ -n "$win_build" ] && zip=$(ls "$win_build"/packages/h33-"$version"-windows-x64.zip 2>/dev/null | head -1)
if [ -z "$zip" ]; then
    echo "Windows package check SKIPPED: no h33-$version-windows-x64.zip (mingw-w64 not installed?)"
    exit 0
fi
top=h33-$version-windows-x64
( cd "$work" && cmake -E tar tf "$zip" ) | sed "s|^$top/||" >"$work/windows.txt"
win_docs=()
for doc in "$root"/docs/*.md "$root"/docs/*.png; do win_docs+=("docs/$(basename "$doc")"); done
win_dialogs=()
for act in "$root"/examples/dialog/*; do win_dialogs+=("examples/dialog/$(basename "$act")"); done
expect_contents "$work/windows.txt" INSTALL.txt LICENSE.txt CHANGELOG.md post/valtor.dll post/kesvan.dll \
    post/kesvan.dlg post/post_end.tcl h33host/h33host.exe h33host/libufun.dll h33host/libugopenint.dll \
    examples/sample.ptp "${win_dialogs[@]}" "${win_docs[@]}"
mkdir -p "$work/win"
( cd "$work/win" && cmake -E tar xf "$zip" )
# The texts opened in Notepad, and the post's script, have CR LF line ends
# (every line feed after a carriage return, no carriage return alone) and
# are otherwise their sources.
for pair in INSTALL.txt=packaging/windows-install.txt LICENSE.txt=LICENSE post/post_end.tcl=examples/post/post_end.tcl; do
    file=$work/win/$top/${pair%%=*}
    perl -0777 -ne 'exit((/\n/ && !/(?<!\r)\n/ && !/\r(?!\n)/) ? 0 : 1)' "$file" || fail "${pair%%=*}: not CR LF throughout"
    cmp -s <(perl -pe 's/\r\n/\n/' "$file") "$root/${pair#*=}" || fail "${pair%%=*} is not ${pair#*=} with CR LF"
done
for pair in examples/sample.ptp=examples/sample.ptp CHANGELOG.md=CHANGELOG.md docs/user-guide.md=docs/user-guide.md; do
    cmp -s "$work/win/$top/${pair%%=*}" "$root/${pair#*=}" || fail "${pair%%=*} is not ${pair#*=}"
done
# INSTALL.txt names the folder variable it calls the plug-ins through, and
# both results the post must check.
for text in 'set post_dir ' '"${post_dir}valtor.dll"' mom_valtor_error_count 'mom_valtor_error ('; do
    grep -qF -- "$text" "$work/win/$top/INSTALL.txt" || fail "INSTALL.txt does not say $text"
done
for binary in post/valtor.dll post/kesvan.dll h33host/h33host.exe h33host/libufun.dll h33host/libugopenint.dll; do
    ! x86_64-w64-mingw32-objdump -h "$work/win/$top/$binary" | grep -q '\.debug_' || fail "$binary is not stripped"
done
grep -q 'UGII_CAM_POST_DIR' "$work/win/$top/INSTALL.txt" || fail "INSTALL.txt does not say where the files go"
if command -v wine >/dev/null; then
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$work/wineprefix"
    timeout 600 wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
    cp "$root/examples/sample.ptp" "$work/win/sample.ptp"
    ( cd "$work/win" && timeout 120 wine "$top/h33host/h33host.exe" convert sample.ptp sample.up --temp-dir . \
          >win.lst 2>win.err ) || { cat "$work/win/win.err"; fail "h33host.exe from the zip failed"; }
    [ -s "$work/win/sample.up" ] || fail "h33host.exe from the zip converted nothing"
    # The run's files by identity on Windows: an existing file by another
    # spelling (its file index), two new names that differ in case only.
    for pair in "--transcript SAMPLE.PTP|SAMPLE.PTP is the same file as SOURCE sample.ptp" \
                "--listing new.txt --transcript .\\NEW.TXT|.\\NEW.TXT is the same file as --listing new.txt"; do
        read -r -a words <<<"${pair%%|*}"
        set +e
        ( cd "$work/win" && timeout 120 wine "$top/h33host/h33host.exe" "${words[@]}" convert sample.ptp same.up \
              --temp-dir . >same.lst 2>same.err )
        status=$?
        set -e
        [ "$status" = 2 ] || { cat "$work/win/same.err"; fail "h33host.exe ${words[*]}: status $status, want 2"; }
        grep -qF -- "${pair#*|}" "$work/win/same.err" || { cat "$work/win/same.err"; fail "h33host.exe ${words[*]}: not named"; }
        [ ! -e "$work/win/same.up" ] && [ ! -e "$work/win/new.txt" ] || fail "h33host.exe ${words[*]}: something was written"
    done
    # INSTALL.txt followed literally: its commands, as cmd runs them in the
    # h33host folder, with a TEMP that holds a space.  Each exits with 0;
    # the sample is converted as above with its run log in TEMP; a quoted
    # post folder written as INSTALL.txt says (ending in \\") is found.
    mkdir -p "$work/win/temp dir" "$work/win/my posts"
    cp "$work/win/$top/post/kesvan.dlg" "$work/win/my posts/"
    winpath() { local p=$1; echo "Z:${p//\//\\}"; }
    {
        printf '@echo off\r\n'
        printf 'set TEMP=%s\r\n' "$(winpath "$work/win/temp dir")"
        printf 'cd /d %s\r\n' "$(winpath "$work/win/$top/h33host")"
        tr -d '\r' <"$work/win/$top/INSTALL.txt" | sed -n '/^Trying it without the host/,/^$/s/^    \(h33host\.exe .*\)/\1/p' |
            while IFS= read -r command; do printf '%s\r\necho STATUS %%ERRORLEVEL%%\r\n' "$command"; done
        printf 'h33host.exe --env UGII_CAM_POST_DIR="%s\\\\" --dialog ..\\examples\\dialog\\show.act kesvan\r\necho STATUS %%ERRORLEVEL%%\r\n' \
            "$(winpath "$work/win/my posts")"
    } >"$work/win/install.cmd"
    commands=$(grep -c '^echo STATUS' "$work/win/install.cmd")
    [ "$commands" -ge 7 ] || fail "INSTALL.txt: only $((commands - 1)) commands under 'Trying it without the host'"
    ( cd "$work/win" && timeout 300 wine cmd /c "$(winpath "$work/win/install.cmd")" >install.out 2>install.err </dev/null ) || true
    tr -d '\r' <"$work/win/install.out" | grep '^STATUS' >"$work/win/install.status" || true
    [ "$(grep -c '^STATUS 0$' "$work/win/install.status")" = "$commands" ] \
        || { cat "$work/win/install.status" "$work/win/install.err"; fail "INSTALL.txt: not every command exits with 0"; }
    cmp -s "$work/win/$top/h33host/sample.h33" "$work/win/sample.up" || fail "INSTALL.txt: the sample was not converted"
    [ -s "$work/win/temp dir/n33.log" ] || fail "INSTALL.txt: no run log in a TEMP that holds a space"
    grep -q 'SPEED_LIMIT real' "$work/win/install.err" || fail "INSTALL.txt: kesvan found no template"
    [ "$(grep -c 'SPEED_LIMIT real' "$work/win/install.err")" -ge 2 ] || fail "INSTALL.txt: the quoted post folder was not found"
    wineserver -k 2>/dev/null || true
    echo "ok: $(basename "$zip"), its h33host.exe converts under wine with the plug-ins of post/ and refuses files that are one; INSTALL.txt's commands work as written"
else
    echo "ok: $(basename "$zip") (not run: wine is not installed)"
fi
