# Windows tests, paths that are not ASCII (sourced by tests/windows/run.sh).
# The host hands the plug-ins paths in the ANSI code page, and the Windows
# build uses them as such.  Each case runs under two ANSI code pages, with
# folder and file names that hold spaces and the code page's own letters:
# Cyrillic under the Russian one (1251), accented Latin letters under the
# Western one (1252).  SOURCE, DEST, the temporary folder and its run log,
# --report, --listing, --mom-out, the file box's answer, the post directory
# of kesvan and an action file all lie in such folders.
#
# Wine's ANSI code page follows the locale a process starts in (see
# code_page_locales in lib.sh).
[ "$have_hosts" -eq 1 ] || return 0
cd "$WORK" || exit 2

p=$WORK/paths
code_page_locales "$p/locales" || { fail paths.locale "$locale_problem"; return 0; }

# in_log LOG BYTES FOLDER TEMP FILE: LOG with the texts FOLDER, TEMP and
# FILE (written in BYTES, a code page or UTF-8) as the words FOLDER, TEMP
# and FILE, for comparing run logs.
in_log() {
  local log=$1 bytes=$2 folder temp file
  folder=$(printf '%s' "$3" | iconv -f UTF-8 -t "$bytes") &&
    temp=$(printf '%s' "$4" | iconv -f UTF-8 -t "$bytes") &&
    file=$(printf '%s' "$5" | iconv -f UTF-8 -t "$bytes") || return 1
  FOLDER=$folder TEMP=$temp FILE=$file \
    perl -pe 's/\Q$ENV{FOLDER}\E/FOLDER/g; s/\Q$ENV{TEMP}\E/TEMP/g; s/\Q$ENV{FILE}\E/FILE/g' "$log"
}

# name | locale | its ANSI code page | folder | temporary folder | a folder that does not exist | file name (no extension)
path_cases=(
  "russian|ru_RU.UTF-8|CP1251|Иван/Мои документы/Программы ЧПУ|Временные файлы|Нет такой папки|деталь корпуса"
  "western|fr_FR.UTF-8|CP1252|José/Mes documents/Pièces usinées|Fichiers temporaires|Dossier absent|pièce à façon"
)
source_program=$DATA/entry_basic.ptp
[ -f "$source_program" ] || source_program=${sources[0]:-/dev/null}
for entry in "${path_cases[@]}"; do
  IFS='|' read -r name locale code_page folder temp absent file <<< "$entry"
  c=$p/$name
  w=$c/win/$folder   # the Windows run's folder
  l=$c/lin/$folder   # the Linux reference's
  mkdir -p "$w/$temp" "$w/post" "$l/$temp"
  cp "$source_program" "$w/$file.ptp"
  cp "$source_program" "$l/$file.ptp"

  # convert: every file of the run in the folder.
  on_code_page "$locale" "$c/win.stdout" "$c/win.stderr" "$WIN_HOST" \
    --mom-out "$w/$file.mom" --listing "$w/$file.listing" \
    convert "$w/$file.ptp" "$w/$file.h33" --temp-dir "$w/$temp" \
    --report "$w/$file.json" --report "$w/$file.csv"
  rc=$?
  "$LINUX_HOST" --mom-out "$l/$file.mom" convert "$l/$file.ptp" "$l/$file.h33" \
    --temp-dir "$l/$temp" > /dev/null 2>&1
  why=""
  [ "$rc" = 0 ] || why="$why exit status $rc ($(head -c 300 "$c/win.stderr" | tr '\n' ' '));"
  [ "$(mom_value valtor_error "$w/$file.mom")" = 0 ] || why="$why valtor_error '$(mom_value valtor_error "$w/$file.mom")';"
  if [ -f "$w/$file.h33" ] && [ -s "$l/$file.h33" ]; then
    to_crlf "$l/$file.h33" "$c/expected.h33"
    cmp -s "$c/expected.h33" "$w/$file.h33" || why="$why DEST is not the Linux program with CR LF;"
  else
    why="$why no DEST written;"
  fi
  if [ -z "$why" ]; then pass "paths.$name.convert"; else fail "paths.$name.convert" "${why# }"; fi

  # Each file under its own name, and nothing else: no name that the
  # code page's bytes read as another encoding would give.
  want=$(printf '%s\n' "$file.csv" "$file.h33" "$file.json" "$file.listing" "$file.mom" "$file.ptp" post "$temp" | sort)
  got=$(ls -A "$w" | sort)
  check "paths.$name.names" "the folder holds [$(echo $got)], expected [$(echo $want)]" [ "$got" = "$want" ]
  why=""
  [ -s "$w/$temp/n33.log" ] && all_crlf "$w/$temp/n33.log" || why="$why no run log with CR LF in the temporary folder;"
  in_log "$l/$temp/n33.log" UTF-8 "$c/lin/$folder" "$temp" "$file" > "$c/lin.log" &&
    in_log "$w/$temp/n33.log" "$code_page" "$c/win/$folder" "$temp" "$file" > "$c/win.log" &&
    [ -s "$c/lin.log" ] && same_log "$c/lin.log" "$c/win.log" ||
    why="$why the run log is not the Linux log with the folder's name in $code_page;"
  [ "$(ls -A "$w/$temp")" = n33.log ] || why="$why the temporary folder holds $(ls -A "$w/$temp" | tr '\n' ' ');"
  for made in json csv listing; do
    [ -s "$w/$file.$made" ] || why="$why no $made;"
  done
  # The report names SOURCE in UTF-8, converted from the ANSI code page.
  grep -qF "\"source\":\"$w/$file.ptp\"" "$w/$file.json" ||
    why="$why the JSON report's source is not the path in UTF-8 ($(grep -ao '"source":"[^"]*"' "$w/$file.json" | head -1));"
  if [ -z "$why" ]; then pass "paths.$name.outputs"; else fail "paths.$name.outputs" "${why# }"; fi

  # h33host's own message names the path as the console shows it (UTF-8).
  on_code_page "$locale" "$c/absent.stdout" "$c/absent.stderr" "$WIN_HOST" \
    convert "$w/$file.ptp" "$w/other.h33" --temp-dir "$w/$absent"
  rc=$?
  if [ "$rc" = 2 ] && grep -qF -- "$w/$absent" "$c/absent.stderr"; then
    pass "paths.$name.message"
  else
    fail "paths.$name.message" "exit status $rc, expected 2, and a message naming '$w/$absent' ($(head -c 300 "$c/absent.stderr" | tr '\n' ' '))"
  fi

  # The interactive conversion: the file box's answer, SOURCE_n33.up beside it.
  on_code_page "$locale" /dev/null "$c/filebox.stderr" "$WIN_HOST" --module 1 \
    --filebox "$w/$file.ptp" --menu 100,1200,50,5,100,5,1 valtor
  rc=$?
  "$LINUX_HOST" --module 1 --filebox "$l/$file.ptp" --menu 100,1200,50,5,100,5,1 valtor > /dev/null 2>&1
  if [ -f "$w/$file.ptp_n33.up" ] && [ -s "$l/$file.ptp_n33.up" ] &&
     to_crlf "$l/$file.ptp_n33.up" "$c/expected.up" && cmp -s "$c/expected.up" "$w/$file.ptp_n33.up"; then
    pass "paths.$name.filebox"
  else
    fail "paths.$name.filebox" "no $file.ptp_n33.up that is the Linux program with CR LF (status $rc; $(head -c 300 "$c/filebox.stderr" | tr '\n' ' '))"
  fi

  # kesvan: the template from a post directory in such a folder, the
  # actions from a file in it.
  if [ -f "$BIN/kesvan.dll" ] && [ -f "$SRC/examples/kesvan.dlg" ]; then
    cp "$SRC/examples/kesvan.dlg" "$w/post/"
    printf 'show\ncancel\n' > "$w/post/$file.act"
    on_code_page "$locale" "$c/kesvan.stdout" "$c/kesvan.stderr" "$WIN_HOST" \
      --env "UGII_CAM_POST_DIR=$w/post/" --dialog "$w/post/$file.act" \
      --transcript "$c/kesvan.transcript" kesvan
    rc=$?
    if [ "$rc" = 0 ] && grep -q '^\[dialog\] > show' "$c/kesvan.transcript" &&
       ! grep -q 'template' "$c/kesvan.transcript" "$c/kesvan.stderr"; then
      pass "paths.$name.kesvan"
    else
      fail "paths.$name.kesvan" "status $rc; $(grep -h template "$c/kesvan.transcript" "$c/kesvan.stderr" | head -2 | tr '\n' ' ')"
    fi
  fi
done

# The file box's name typed at a console: under the Russian code page the
# console gives the typed letters in its input code page (866), and the
# host turns them into the ANSI code page (1251) before it opens the file.
# wine gives a program a console only on a terminal (script(1)); a probe
# types the answers into the console's input before h33host.exe reads
# them: Enter at the first box, the name, Enter at every box after it.
c=$p/russian
folder="$c/win/Иван/Мои документы/Программы ЧПУ"
typed_name="деталь корпуса.ptp"
if ! command -v script > /dev/null; then
  echo "SKIPPED paths.russian.typed-filebox (script(1), which gives wine a terminal, is not installed)"
elif ! x86_64-w64-mingw32-g++ -O1 -static -municode -o "$p/type_keys.exe" \
        "$SRC/tests/windows/probes/type_keys.cpp" 2> "$p/type_keys.log"; then
  fail paths.russian.typed-filebox "the typing probe did not build (see $p/type_keys.log)"
else
  rm -f "$folder/$typed_name"_n33.up
  zp() { local q=$1; echo "Z:${q//\//\\}"; }
  # cmd reads its script in the console's code page (866).
  printf '%s\r\n' "@echo off" "cd /d \"$(zp "$folder")\"" \
    "$(zp "$p/type_keys.exe") \"|$typed_name||||||||\"" \
    "$(zp "$WIN_HOST") --transcript $(zp "$p/typed.tr") --module 1 --menu 100,1200,50,5,100,5,1 valtor > $(zp "$p/typed.out") 2>&1" \
    | iconv -f UTF-8 -t CP866 > "$p/typed.cmd"
  timeout 120 env LOCPATH="$code_page_locpath" LC_ALL=ru_RU.UTF-8 \
    script -qc "wine cmd /c '$(zp "$p/typed.cmd")'" /dev/null < /dev/null > "$p/typed.console" 2>&1
  if [ -f "$folder/$typed_name"_n33.up ] && cmp -s "$c/expected.up" "$folder/$typed_name"_n33.up; then
    pass paths.russian.typed-filebox
  else
    fail paths.russian.typed-filebox "no $typed_name""_n33.up that is the Linux program with CR LF ($(grep -a filebox "$p/typed.tr" 2>/dev/null | head -1))"
  fi
fi

# Long paths.  The temporary file beside DEST must fit wherever DEST does:
# DESTs whose full paths (as Windows spells them, Z:\...) are 240 to 259
# characters long, the longest the ...A functions take without long paths,
# are all written (a temporary name that adds DEST's name to it made those
# beyond about 244 fail).  h33host.exe declares itself long-path aware.
l=$p/long/$(printf 'folder%.0s' $(seq 1 15))
mkdir -p "$l"
to_crlf_done=0
why=""
for length in 240 244 248 252 256 259; do
  # "Z:" and the Linux path, whose "/" are "\" for Windows.
  name_length=$((length - 2 - ${#l} - 1))
  name=$(printf 'n%.0s' $(seq 1 $((name_length - 4)))).h33
  dest=$l/$name
  [ $((${#dest} + 2)) = "$length" ] || { why="$why the path for $length is ${#dest} + 2 characters;"; continue; }
  win /dev/null "$p/long.$length.stderr" "$WIN_HOST" convert "$source_program" "$dest" --temp-dir "$p/long"
  rc=$?
  if [ $to_crlf_done = 0 ]; then
    "$LINUX_HOST" convert "$source_program" "$p/long.lin.up" --temp-dir "$p/long" > /dev/null 2>&1
    to_crlf "$p/long.lin.up" "$p/long.expected"
    to_crlf_done=1
  fi
  if [ "$rc" != 0 ] || ! cmp -s "$p/long.expected" "$dest"; then
    why="$why a DEST of $length characters: status $rc$([ -f "$dest" ] || echo ', not written');"
  fi
  rm -f "$dest"
done
[ -z "$(ls -A "$l")" ] || why="$why left in the folder: $(ls -A "$l" | head -3 | tr '\n' ' ');"
if [ -z "$why" ]; then pass paths.long-dest; else fail paths.long-dest "${why# }"; fi
if command -v strings > /dev/null; then
  check paths.long-path-aware "h33host.exe has no manifest that declares longPathAware true" \
    grep -q '<longPathAware[^>]*>true</longPathAware>' <(strings "$WIN_HOST")
fi
