# Windows tests, k: what the plug-ins leave in the host's process when it
# unloads them (sourced by tests/windows/run.sh).  The host loads and
# unloads a plug-in at every call; a probe (tests/windows/probes/
# unload_memory.cpp) does so 300 times, after 20 that settle the heap,
# with the host's libraries kept loaded, and reports the growth of
# committed private memory and of the C run time's heap a cycle.
#   unload.NAME.load   loaded and unloaded only;
#   unload.valtor.call converting the sample at every call;
#   unload.kesvan.call accepting the dialog at every call;
#   unload.reference   a DLL with the same static C++ run time and none of
#                      the plug-ins' release at unload keeps its run time's
#                      exception pool (about 73 KB) every cycle: the probe
#                      sees what a plug-in would leave.
# A plug-in passes with less than 2048 bytes and less than half a heap
# block a cycle.

u=$WORK/unload
mkdir -p "$u/temp" "$u/post"
CXX_WIN=x86_64-w64-mingw32-g++
if [ ! -f "$BIN/valtor.dll" ] || [ ! -f "$BIN/kesvan.dll" ]; then
  fail unload.build "$BIN/valtor.dll or $BIN/kesvan.dll was not built"
elif ! "$CXX_WIN" -O1 -static -o "$u/unload_memory.exe" "$SRC/tests/windows/probes/unload_memory.cpp" 2> "$u/probe.log" ||
     ! "$CXX_WIN" -O2 -shared -static -static-libgcc -static-libstdc++ -Wl,--exclude-libs,ALL \
         -o "$u/reference.dll" "$SRC/tests/windows/probes/reference_plugin.cpp" 2>> "$u/probe.log"; then
  fail unload.probe "the probe or the reference DLL did not build (see $u/probe.log)"
else
  # The plug-ins and the host's libraries together, as the probe loads the
  # host's libraries from the plug-in's folder.
  cp "$BIN/valtor.dll" "$BIN/kesvan.dll" "$BIN/libufun.dll" "$BIN/libugopenint.dll" "$u/"
  cp "$SRC/examples/kesvan.dlg" "$u/post/"
  cp "$SRC/examples/sample.ptp" "$u/sample.ptp"
  printf 'ok\n' > "$u/ok.act"
  wu="Z:${u//\//\\}"
  # unload_run NAME MODE DLL ARGS...: the probe's figures into $u/NAME.txt.
  unload_run() {
    local name=$1 mode=$2 dll=$3; shift 3
    timeout 300 wine "$u/unload_memory.exe" "$mode" "$wu\\$dll" 300 "$@" > "$u/$name.out" 2> "$u/$name.err"
    local rc=$?
    tr -d '\r' < "$u/$name.out" | grep '_per_cycle ' > "$u/$name.txt"
    return $rc
  }
  figure() { sed -n "s/^$1 //p" "$u/$2.txt"; }
  # unload_check NAME MODE DLL ARGS...: the plug-in leaves nothing behind.
  unload_check() {
    local name=$1
    if ! unload_run "$@"; then
      fail "unload.$name" "the probe failed: $(tail -n 1 "$u/$name.err")"
      return
    fi
    local bytes blocks
    bytes=$(figure bytes_per_cycle "$name"); blocks=$(figure heap_blocks_per_cycle "$name")
    if [ -n "$bytes" ] && [ "$bytes" -lt 2048 ] && awk -v b="$blocks" 'BEGIN { exit !(b != "" && b < 0.5) }'; then
      pass "unload.$name"
    else
      fail "unload.$name" "$bytes bytes and $blocks heap blocks stay behind a cycle (see $u/$name.txt)"
    fi
  }
  unload_check valtor.load load valtor.dll
  unload_check kesvan.load load kesvan.dll
  unload_check valtor.call valtor valtor.dll "$wu\\sample.ptp" "$wu\\sample.h33" "$wu\\temp"
  unload_check kesvan.call kesvan kesvan.dll "$wu\\ok.act" "$wu\\post\\"
  # The calls really ran: the sample converted, the dialog accepted.
  check unload.valtor.converted "no program from the calls" [ -s "$u/sample.h33" ]
  check unload.kesvan.accepted "the dialog was not accepted" grep -q '\[dialog\] > ok' "$u/kesvan.call.err"
  if unload_run reference load reference.dll; then
    bytes=$(figure bytes_per_cycle reference)
    check unload.reference "the reference DLL leaves $bytes bytes a cycle, expected its pool (60000 or more)" \
      [ -n "$bytes" ] && [ "$bytes" -ge 60000 ]
  else
    fail unload.reference "the probe failed: $(tail -n 1 "$u/reference.err")"
  fi
fi
