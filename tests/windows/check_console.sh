# Windows tests, i: h33host.exe in a real console (sourced by
# tests/windows/run.sh).  wine gives a program a console only on a
# terminal, so each case runs a cmd script under script(1)'s pseudo
# terminal; the script's redirections and the probe plug-in's file carry
# the results out.
#   console.raw.*    the console's output code page while a plug-in runs:
#                    kept at 1251 with --raw, UTF-8 without it, and 1251
#                    again after the run;
#   console.nul.*    standard input `< NUL` is no console: no prompt, no
#                    wait for Enter, the dialog cancelled.

# win_path PATH: the Z: drive path of a Unix absolute path.
win_path() { local p=$1; echo "Z:${p//\//\\}"; }

# in_console NAME LINES...: runs the cmd script of LINES (CR LF) in a
# console; the console's own output goes to $c/NAME.console.
in_console() {
  local name=$1; shift
  printf '%s\r\n' "@echo off" "$@" > "$c/$name.cmd"
  timeout 120 script -qc "wine cmd /c '$(win_path "$c/$name.cmd")'" /dev/null \
      < /dev/null > "$c/$name.console" 2>&1
}

c=$WORK/console
mkdir -p "$c/post"
if ! command -v script >/dev/null; then
  echo "SKIPPED console (script(1), which gives wine a terminal, is not installed)"
elif [ ! -f "$WIN_HOST" ] || [ ! -f "$BIN/kesvan.dll" ]; then
  fail console.build "$WIN_HOST or $BIN/kesvan.dll was not built"
elif ! x86_64-w64-mingw32-g++ -O1 -shared -static -o "$c/code_page.dll" \
        "$SRC/tests/windows/probes/console_code_page.cpp" 2> "$c/probe.log"; then
  fail console.probe "the probe plug-in did not build (see $c/probe.log)"
else
  host=$(win_path "$WIN_HOST")
  probe=$(win_path "$c/code_page.dll")
  # ---- --raw: the console keeps its code page
  in_console raw "chcp 1251 >NUL" \
    "set H33_PROBE_OUT=$(win_path "$c/raw.cp")" "$host --raw $probe >NUL" \
    "set H33_PROBE_OUT=$(win_path "$c/utf8.cp")" "$host $probe >NUL" \
    "set H33_PROBE_OUT=$(win_path "$c/after.cp")" "$host --raw $probe >NUL"
  for run in raw:1251 utf8:65001 after:1251; do
    got=$(tr -d '\r\n' < "$c/${run%%:*}.cp" 2>/dev/null)
    check "console.raw.${run%%:*}" "the code page in the run is '$got', expected ${run#*:}" \
      [ "$got" = "${run#*:}" ]
  done

  # ---- < NUL: no console
  cp "$SRC/examples/kesvan.dlg" "$c/post/"
  in_console stdin_nul \
    "$host --verbose --env UGII_CAM_POST_DIR=$(win_path "$c/post")\\ --mom-out $(win_path "$c/dialog.mom") kesvan < NUL > $(win_path "$c/dialog.out") 2> $(win_path "$c/dialog.err")" \
    "$host convert $(win_path "$c/no-such.ptp") $(win_path "$c/no-such.h33") --temp-dir $(win_path "$c") < NUL > $(win_path "$c/box.out") 2> $(win_path "$c/box.err")"
  # The dialog's trace (system-log lines) reaches standard error with --verbose.
  check console.nul.dialog.ran "the dialog did not run (see $c/dialog.err)" grep -q 'mom_mode_load_dir_dlg' "$c/dialog.err"
  check console.nul.dialog.prompt "the dialog prompted at the NUL device: $(grep -a -m1 'dialog>' "$c/dialog.err")" \
    bash -c "! grep -aq 'dialog>' '$c/dialog.err'"
  check console.nul.dialog.cancelled "case_button is not UF_UI_CANCEL" \
    grep -q '^set mom_case_button {UF_UI_CANCEL}' "$c/dialog.mom"
  check console.nul.box.shown "the failed conversion's box is not there (see $c/box.out)" \
    grep -aq 'Ptp_to_up' "$c/box.out" "$c/box.err"
  check console.nul.box.no-wait "the box waited for Enter at the NUL device" \
    bash -c "! grep -aq 'press Enter' '$c/box.out' '$c/box.err'"
fi
