# Windows tests, e: kesvan and the registry (sourced by tests/windows/run.sh).

KEY='HKCU\Software\Unigraphics Solutions\valtor'

# Text of registry value NAME from `reg query` output in FILE.
reg_value() {
  perl -ne 'BEGIN{$n=shift} s/\r?\n$//; if (/^\s+\Q$n\E\s+REG_SZ\s+(.*)$/) { print $1; exit }' "$1" "$2"
}

# Checks the five stored texts against want_ID … want_PARAM.
check_store() {
  local name=$1 file=$2 v want got n
  for v in ID VALTOR UG_POST CAVITY PARAM; do
    want=want_$v
    got=$(reg_value "$v" "$file")
    if [ "$got" = "${!want}" ]; then pass "$name.$v"
    else fail "$name.$v" "reg query gives '$got', expected '${!want}'"; fi
  done
  n=$(grep -c 'REG_SZ' "$file" || true)
  if [ "$n" = 5 ]; then pass "$name.count"
  else fail "$name.count" "the key holds $n REG_SZ values, expected 5"; fi
}

# The values the last `show` of a transcript gives its items, as
# "ITEM=VALUE" words in the order of the list ITEMS.
shown_values() {
  local file=$1; shift
  perl -ne '
    BEGIN { @want = split / /, shift; }
    s/\r?\n$//;
    if (/^\[dialog\] > show/) { %v = (); }
    if (/^\[dialog\] (\S+) \S+ (?:\S+ )*?value=(\S+)/) { $v{$1} = $2; }
    END { print join(" ", map { "$_=" . (exists $v{$_} ? $v{$_} : "?") } @want); }' "$*" "$file"
}

DIALOG_ITEMS="OPTION_DRIVE MACHINE SPEED_LIMIT FEED_MAX ACCEL MAXFX MAXFY MAXFZ MAXFPX MAXFPY MAXFPZ MAXAX MAXAY MAXAZ FEED_Z_UP FEED_Z_DOWN TOGGLE_SYM TOGGLE_TOOL TOGGLE_TOOL_CHANGE TOGGLE_SPINDLE OPTION_SPINDLE OPTION_CIRCLE MIN_ARC_RADIUS MIN_ARC_LENGTH OPTION_END OPTION_END_SYMBOL RADIO_FORMAT_H33"

check_shown() {
  local name=$1 file=$2 want=$3 got
  got=$(shown_values "$file" $DIALOG_ITEMS)
  if [ "$got" = "$want" ]; then pass "$name"
  else fail "$name" "the dialog shows [$got], expected [$want]"; fi
}

DEFAULTS_SHOWN="OPTION_DRIVE=0 MACHINE=5 SPEED_LIMIT=100 FEED_MAX=1200 ACCEL=50 MAXFX=1200 MAXFY=1200 MAXFZ=1200 MAXFPX=300 MAXFPY=300 MAXFPZ=300 MAXAX=100 MAXAY=100 MAXAZ=100 FEED_Z_UP=350 FEED_Z_DOWN=350 TOGGLE_SYM=0 TOGGLE_TOOL=0 TOGGLE_TOOL_CHANGE=0 TOGGLE_SPINDLE=1 OPTION_SPINDLE=1 OPTION_CIRCLE=0 MIN_ARC_RADIUS=0.1 MIN_ARC_LENGTH=0.03 OPTION_END=3 OPTION_END_SYMBOL=1 RADIO_FORMAT_H33=0"

if [ -f "$BIN/kesvan.dll" ] && [ -f "$WIN_HOST" ] && [ -f "$SRC/examples/kesvan.dlg" ]; then
  cd "$WORK" || exit 2
  d=$WORK/kesvan
  mkdir -p "$d/post"
  cp "$SRC/examples/kesvan.dlg" "$d/post/"
  printf 'show\nok\n' > "$d/show-ok.act"
  printf 'show\ncancel\n' > "$d/show-cancel.act"
  kesvan() {   # kesvan RUN ACTIONS: one call of kesvan.dll's ufusr
    win "$d/$1.stdout" "$d/$1.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" \
        --dialog "$2" --mom-out "$d/$1.mom" --transcript "$d/$1.transcript" kesvan
  }
  reg_query() { wine reg query "$KEY" > "$1" 2>&1; }

  # No key yet: the dialog shows the defaults; accepting stores them.
  wine reg delete "$KEY" /f > /dev/null 2>&1
  if reg_query "$d/reg0"; then fail kesvan.fresh-prefix "the key exists before the first run"; fi
  kesvan first "$d/show-ok.act"
  check_shown kesvan.first.defaults-shown "$d/first.transcript" "$DEFAULTS_SHOWN"
  if [ "$(mom_value case_button "$d/first.mom")" = UF_UI_OK ]; then pass kesvan.first.accepted
  else fail kesvan.first.accepted "mom_case_button is '$(mom_value case_button "$d/first.mom")', expected UF_UI_OK"; fi
  reg_query "$d/reg1"
  want_ID="0 5"
  want_VALTOR="100.00 1200.00 50.00"
  want_UG_POST="1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00"
  want_CAVITY="350.00 350.00"
  want_PARAM="0 0 0 1 1 0 0.10 0.03 30 1 0"
  check_store kesvan.saved-defaults "$d/reg1"

  # The next run fills the dialog from the store: put other texts into all
  # five values and look at what the dialog shows; accepting writes them
  # back in the store's own format.
  wine reg add "$KEY" /v ID /t REG_SZ /d "2 3" /f > /dev/null 2>&1
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d "110.5 1100 60" /f > /dev/null 2>&1
  wine reg add "$KEY" /v UG_POST /t REG_SZ /d "1000 1001 1002 200 201 202 90 91 92.25" /f > /dev/null 2>&1
  wine reg add "$KEY" /v CAVITY /t REG_SZ /d "340 341" /f > /dev/null 2>&1
  wine reg add "$KEY" /v PARAM /t REG_SZ /d "0 1 1 0 0 2 0.25 0.05 2 2 1" /f > /dev/null 2>&1
  kesvan second "$d/show-ok.act"
  check_shown kesvan.stored-shown "$d/second.transcript" "OPTION_DRIVE=2 MACHINE=3 SPEED_LIMIT=110.5 FEED_MAX=1100 ACCEL=60 MAXFX=1000 MAXFY=1001 MAXFZ=1002 MAXFPX=200 MAXFPY=201 MAXFPZ=202 MAXAX=90 MAXAY=91 MAXAZ=92.25 FEED_Z_UP=340 FEED_Z_DOWN=341 TOGGLE_SYM=0 TOGGLE_TOOL=1 TOGGLE_TOOL_CHANGE=1 TOGGLE_SPINDLE=0 OPTION_SPINDLE=0 OPTION_CIRCLE=2 MIN_ARC_RADIUS=0.25 MIN_ARC_LENGTH=0.05 OPTION_END=2 OPTION_END_SYMBOL=2 RADIO_FORMAT_H33=1"
  reg_query "$d/reg2"
  want_ID="2 3"
  want_VALTOR="110.50 1100.00 60.00"
  want_UG_POST="1000.00 1001.00 1002.00 200.00 201.00 202.00 90.00 91.00 92.25"
  want_CAVITY="340.00 341.00"
  want_PARAM="0 1 1 0 0 2 0.25 0.05 2 2 1"
  check_store kesvan.saved-again "$d/reg2"

  # An unreadable value: the dialog shows the defaults and the key goes.
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d abc /f > /dev/null 2>&1
  kesvan third "$d/show-cancel.act"
  check_shown kesvan.bad-value.defaults-shown "$d/third.transcript" "$DEFAULTS_SHOWN"
  if reg_query "$d/reg3"; then
    fail kesvan.bad-value.key-deleted "reg query still finds the key after the failed load"
  else
    pass kesvan.bad-value.key-deleted
  fi
  # A cancelled dialog stores nothing.
  if [ "$(mom_value case_button "$d/third.mom")" = UF_UI_CANCEL ]; then pass kesvan.third.cancelled
  else fail kesvan.third.cancelled "mom_case_button is '$(mom_value case_button "$d/third.mom")', expected UF_UI_CANCEL"; fi

  # h33host settings show|reset read and delete the registry key.
  wine reg add "$KEY" /v ID /t REG_SZ /d "1 2" /f > /dev/null 2>&1
  wine reg add "$KEY" /v VALTOR /t REG_SZ /d "50.00 900.00 5.00" /f > /dev/null 2>&1
  wine reg add "$KEY" /v UG_POST /t REG_SZ /d "900.00 900.00 900.00 200.00 200.00 200.00 25.00 25.00 25.25" /f > /dev/null 2>&1
  wine reg add "$KEY" /v CAVITY /t REG_SZ /d "350.00 340.00" /f > /dev/null 2>&1
  wine reg add "$KEY" /v PARAM /t REG_SZ /d "0 0 0 1 1 1 0.10 0.03 30 1 0" /f > /dev/null 2>&1
  win "$d/settings-show.stdout" "$d/settings-show.stderr" "$WIN_HOST" settings show
  why=""
  for line in 'stored dialog settings in HKEY_CURRENT_USER\Software\Unigraphics Solutions\valtor:' \
              'OPTION_DRIVE         1 (VALTOR)' 'MACHINE              2 (FP9)' 'SPEED_LIMIT          50.00' \
              'MAXAZ                25.25' 'FEED_Z_DOWN          340.00' 'OPTION_CIRCLE        1 (LINEAR)' \
              'end_of_program_code  30'; do
    tr -d '\r' < "$d/settings-show.stdout" | grep -qxF -- "$line" || why="$why [$line]"
  done
  if [ -z "$why" ]; then pass kesvan.settings-show
  else fail kesvan.settings-show "h33host.exe settings show lacks$why"; fi
  win "$d/settings-reset.stdout" "$d/settings-reset.stderr" "$WIN_HOST" settings reset
  rc=$?
  if [ "$rc" = 0 ] && ! reg_query "$d/reg-reset"; then pass kesvan.settings-reset
  else fail kesvan.settings-reset "status $rc, or reg query still finds the key"; fi
  win "$d/settings-none.stdout" "$d/settings-none.stderr" "$WIN_HOST" settings show
  if tr -d '\r' < "$d/settings-none.stdout" | grep -qxF 'no stored dialog settings in HKEY_CURRENT_USER\Software\Unigraphics Solutions\valtor: the dialog shows its defaults'; then
    pass kesvan.settings-show-none
  else fail kesvan.settings-show-none "h33host.exe settings show said: $(head -c 200 "$d/settings-none.stdout")"; fi

  # Dialogs at once on the registry: 6 that accept FP9 and 6 that show and
  # cancel, 3 runs each.  Readers see the stored choice, never the
  # defaults, and the key is whole at the end.
  wine reg delete "$KEY" /f > /dev/null 2>&1
  printf 'select MACHINE FP9\nok\n' > "$d/crowd-accept.act"
  printf 'show\ncancel\n' > "$d/crowd-show.act"
  kesvan crowd-first "$d/crowd-accept.act"
  for i in 1 2 3 4 5 6; do
    for run in 1 2 3; do kesvan "crowd-w$i-$run" "$d/crowd-accept.act"; done &
    for run in 1 2 3; do kesvan "crowd-r$i-$run" "$d/crowd-show.act"; done &
  done
  wait
  why=""
  for i in 1 2 3 4 5 6; do
    for run in 1 2 3; do
      [ "$(mom_value case_button "$d/crowd-w$i-$run.mom")" = UF_UI_OK ] || why="$why writer $i.$run not accepted;"
      got=$(shown_values "$d/crowd-r$i-$run.transcript" MACHINE SPEED_LIMIT)
      [ "$got" = "MACHINE=2 SPEED_LIMIT=50" ] || why="$why reader $i.$run saw [$got];"
    done
  done
  reg_query "$d/reg-crowd"
  want_ID="0 2"
  want_VALTOR="50.00 900.00 5.00"
  want_UG_POST="900.00 900.00 900.00 200.00 200.00 200.00 25.00 25.00 25.00"
  want_CAVITY="350.00 350.00"
  want_PARAM="0 0 0 1 1 1 0.10 0.03 30 1 0"
  check_store kesvan.crowd.store "$d/reg-crowd"
  if [ -z "$why" ]; then pass kesvan.crowd.readers-and-writers
  else fail kesvan.crowd.readers-and-writers "${why# }"; fi

  # The post directory in Windows' own spelling, ending with a backslash.
  zpost="Z:$(printf '%s' "$d/post/" | tr '/' '\\')"
  win "$d/backslash.stdout" "$d/backslash.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$zpost" \
      --dialog "$d/show-cancel.act" --mom-out "$d/backslash.mom" kesvan
  got=$(mom_value case_button "$d/backslash.mom")
  if [ "$got" = UF_UI_CANCEL ] && grep -q '^\[dialog\] > show' "$d/backslash.stderr"; then
    pass kesvan.post-dir-backslash
  else
    fail kesvan.post-dir-backslash "with UGII_CAM_POST_DIR=$zpost the dialog did not run (case_button '$got')"
  fi

  # The same dialog sessions on Linux (its file-backed store in a
  # configuration directory of its own) and on Windows (the registry): the
  # same MOM results and the same transcripts, run after run.
  if [ -x "$LINUX_HOST" ]; then
    wine reg delete "$KEY" /f > /dev/null 2>&1
    c=$WORK/kesvan-same
    mkdir -p "$c/lin" "$c/win" "$c/config"
    printf 'show\nok\n' > "$c/1.act"
    printf 'select OPTION_DRIVE 1\nset SPEED_LIMIT 110.5\nset ACCEL 60\nselect OPTION_DRIVE 3\nset MAXFX 1000.25\nset FEED_Z_DOWN 341\ntoggle TOGGLE_TOOL 1\nselect OPTION_CIRCLE 2\nselect OPTION_END 2\nselect RADIO_FORMAT_H33 1\nshow\nok\n' > "$c/2.act"
    printf 'show\ncancel\n' > "$c/3.act"
    printf 'select MACHINE 3\nshow\nok\n' > "$c/4.act"
    printf 'show\nback\n' > "$c/5.act"
    for run in 1 2 3 4 5; do
      # The post sets a variable that Cancel and Back give back.
      XDG_CONFIG_HOME=$c/config "$LINUX_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$c/$run.act" --set trans_output_mode=1 \
        --mom-out "$c/lin/$run.mom" --transcript "$c/lin/$run.transcript" kesvan > "$c/lin/$run.stdout" 2> "$c/lin/$run.stderr"
      echo $? > "$c/lin/$run.rc"
      win "$c/win/$run.stdout" "$c/win/$run.stderr" "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$c/$run.act" --set trans_output_mode=1 \
        --mom-out "$c/win/$run.mom" --transcript "$c/win/$run.transcript" kesvan
      echo $? > "$c/win/$run.rc"
      if [ ! -s "$c/lin/$run.mom" ]; then
        fail "kesvan.same-as-linux.$run" "the Linux run wrote no MOM variables (status $(cat "$c/lin/$run.rc"))"
      elif [ "$(cat "$c/lin/$run.rc")" != "$(cat "$c/win/$run.rc")" ]; then
        fail "kesvan.same-as-linux.$run" "exit status Linux $(cat "$c/lin/$run.rc"), Windows $(cat "$c/win/$run.rc")"
      elif ! cmp -s <(perl -pe 's/\r\n/\n/' "$c/lin/$run.mom") <(perl -pe 's/\r\n/\n/' "$c/win/$run.mom"); then
        fail "kesvan.same-as-linux.$run" "the MOM variables differ: $(diff <(perl -pe 's/\r\n/\n/' "$c/lin/$run.mom") <(perl -pe 's/\r\n/\n/' "$c/win/$run.mom") | grep '^[<>]' | head -2 | tr '\n' ' ')"
      elif ! cmp -s <(perl -pe 's/\r\n/\n/' "$c/lin/$run.transcript") <(perl -pe 's/\r\n/\n/' "$c/win/$run.transcript"); then
        fail "kesvan.same-as-linux.$run" "the transcripts differ: $(diff <(perl -pe 's/\r\n/\n/' "$c/lin/$run.transcript") <(perl -pe 's/\r\n/\n/' "$c/win/$run.transcript") | grep '^[<>]' | head -2 | tr '\n' ' ')"
      else
        pass "kesvan.same-as-linux.$run"
      fi
      if [ $run = 2 ]; then
        # The session really changed the store.
        wine reg query "$KEY" > "$c/reg2" 2>&1
        got="$(reg_value VALTOR "$c/reg2") | $(reg_value UG_POST "$c/reg2")"
        want="110.50 1200.00 60.00 | 1000.25 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00"
        if [ "$got" = "$want" ]; then pass kesvan.session.saved
        else fail kesvan.session.saved "VALTOR | UG_POST hold [$got], expected [$want]"; fi
      fi
    done
    # What the two stores hold at the end.
    wine reg query "$KEY" > "$c/reg" 2>&1
    store="$c/config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor"
    diffs=""
    for v in ID VALTOR UG_POST CAVITY PARAM; do
      a=$(tr -d '\0' < "$store/$v" 2>/dev/null); b=$(reg_value "$v" "$c/reg")
      [ -n "$a" ] && [ "$a" = "$b" ] || diffs="$diffs $v Linux '$a' Windows '$b';"
    done
    if [ -z "$diffs" ]; then pass kesvan.same-as-linux.store
    else fail kesvan.same-as-linux.store "${diffs# }"; fi

    # Every example action file, each from an empty store, then `show` of
    # what it left: the same on both systems.
    for act in "$SRC"/examples/dialog/*.act; do
      [ -f "$act" ] || continue
      an=$(basename "$act" .act)
      e=$WORK/kesvan-examples/$an
      mkdir -p "$e/lin" "$e/win" "$e/config"
      wine reg delete "$KEY" /f > /dev/null 2>&1
      printf 'show\ncancel\n' > "$e/after.act"
      why=""
      for step in "$act" "$e/after.act"; do
        sn=$(basename "$step" .act)
        XDG_CONFIG_HOME=$e/config "$LINUX_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$step" \
          --mom-out "$e/lin/$sn.mom" --transcript "$e/lin/$sn.transcript" kesvan > /dev/null 2>&1 < /dev/null
        lrc=$?
        win /dev/null /dev/null "$WIN_HOST" --env "UGII_CAM_POST_DIR=$d/post/" --dialog "$step" \
          --mom-out "$e/win/$sn.mom" --transcript "$e/win/$sn.transcript" kesvan < /dev/null
        wrc=$?
        [ "$lrc" = "$wrc" ] || why="$why $sn: status Linux $lrc, Windows $wrc;"
        # Back gives the post nothing (it set nothing here): an empty dump is
        # the result, on both systems; every other step leaves variables.
        [ -s "$e/lin/$sn.mom" ] || [ "$sn" = back ] || why="$why $sn: no MOM variables from Linux;"
        [ "$sn" != back ] || [ ! -s "$e/lin/$sn.mom" ] || why="$why $sn: Back gave the post variables;"
        cmp -s <(perl -pe 's/\r\n/\n/' "$e/lin/$sn.mom") <(perl -pe 's/\r\n/\n/' "$e/win/$sn.mom" 2>/dev/null) ||
          why="$why $sn: MOM variables differ;"
        cmp -s <(perl -pe 's/\r\n/\n/' "$e/lin/$sn.transcript") <(perl -pe 's/\r\n/\n/' "$e/win/$sn.transcript" 2>/dev/null) ||
          why="$why $sn: transcripts differ;"
      done
      if [ -z "$why" ]; then pass "kesvan.example.$an"; else fail "kesvan.example.$an" "${why# } (files in $e)"; fi
    done
  fi
else
  why=""
  [ -f "$BIN/kesvan.dll" ] || why="$why kesvan.dll not built;"
  [ -f "$WIN_HOST" ] || why="$why h33host.exe not built;"
  [ -f "$SRC/examples/kesvan.dlg" ] || why="$why examples/kesvan.dlg missing;"
  fail kesvan.registry "${why# }"
fi
