# Windows tests, a: the DLL tables (sourced by tests/windows/run.sh).
# The format, export and import tables of the plug-in DLLs, that no image
# needs the compiler's run-time DLLs (objdump -p), that docs/windows.md's
# import table is what the images import, and every image's version
# resource.

# Lowercased names of the DLLs that IMAGE imports, sorted, one a line.
imports_of() {
  "$OBJDUMP" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r' | sort -u
}
# Names that IMAGE exports, sorted, one a line.
exports_of() {
  "$OBJDUMP" -p "$1" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { t = 1; next }
    t && /^[[:space:]]*\[[[:space:]]*[0-9]+\]/ { print $NF; next }
    t && !/^[[:space:]]*$/ { t = 0 }' | sort
}
# Imports that are not in the allowed list (one a line on stdout).
extra_imports() {
  local image=$1; shift
  local allowed=" $* "
  imports_of "$image" | while read -r dll; do
    case $dll in
      api-ms-win-crt-*.dll) ;;
      *) case $allowed in *" $dll "*) ;; *) echo "$dll" ;; esac ;;
    esac
  done
}

check_dll() {
  local name=$1 exports=$2; shift 2
  local image=$BIN/$name
  if [ ! -f "$image" ]; then
    fail "dll.$name.exports" "$image was not built"
    fail "dll.$name.imports" "$image was not built"
    return
  fi
  # A 64-bit Windows DLL.
  if "$OBJDUMP" -f "$image" | grep -q 'file format pei-x86-64' &&
     "$OBJDUMP" -p "$image" | sed -n '/^Characteristics/,/^$/p' | grep -q '^[[:space:]]*DLL$'; then
    pass "dll.$name.format"
  else
    fail "dll.$name.format" "not a 64-bit Windows DLL: $("$OBJDUMP" -f "$image" | sed -n 's/.*file format //p')"
  fi
  local got want
  got=$(exports_of "$image" | tr '\n' ' ')
  want=$(printf '%s\n' $exports | sort | tr '\n' ' ')
  if [ "$got" = "$want" ]; then pass "dll.$name.exports"
  else fail "dll.$name.exports" "exports [${got% }], expected [${want% }]"; fi
  local extra
  extra=$(extra_imports "$image" "$@" | tr '\n' ' ')
  local all
  all=$(imports_of "$image" | tr '\n' ' ')
  if [ -n "$extra" ]; then
    fail "dll.$name.imports" "imports [${all% }]: not allowed [${extra% }]"
  else
    # The host's DLLs must really be imported (the plug-in links against
    # them rather than carrying a copy).
    local need missing=""
    for need in "$@"; do
      case $need in lib*.dll|advapi32.dll) case " $all " in *" $need "*) ;; *) missing="$missing $need" ;; esac ;; esac
    done
    if [ -n "$missing" ]; then fail "dll.$name.imports" "imports [${all% }]: missing [${missing# }]"
    else pass "dll.$name.imports"; fi
  fi
}

CRT="kernel32.dll msvcrt.dll"
check_dll valtor.dll "ufusr ufusr_ask_unload" libufun.dll libugopenint.dll $CRT
check_dll kesvan.dll "ufusr ufusr_ask_unload ufusr_cleanup" libufun.dll libugopenint.dll advapi32.dll $CRT

# The host's own DLLs and h33host.exe: nothing from the compiler's run time
# (libstdc++-6.dll, libgcc_s_*.dll, libwinpthread-1.dll) may be needed.
for image in libufun.dll libugopenint.dll h33host.exe; do
  if [ ! -f "$BIN/$image" ]; then
    fail "image.$image.runtime" "$BIN/$image was not built"
    continue
  fi
  bad=$(imports_of "$BIN/$image" | grep -E '^(libstdc\+\+|libgcc|libwinpthread)' | tr '\n' ' ')
  if [ -n "$bad" ]; then fail "image.$image.runtime" "needs the compiler's run time: ${bad% }"
  else pass "image.$image.runtime"; fi
done

# docs/windows.md's table of what each image imports is what it imports.
docs_imports() { # IMAGE: the DLL names of its row in the table, lowercased, sorted
  perl -ne 'BEGIN { $want = shift } if (/^\| `\Q$want\E` \|[^|]*\|([^|]*)\|/) { print lc("$1\n") =~ s/[^`]*`([^`]+)`[^`]*/$1\n/gr; exit }' \
    "$1" "$SRC/docs/windows.md" | grep -v '^$' | sort -u
}
for image in valtor.dll kesvan.dll libufun.dll libugopenint.dll h33host.exe; do
  [ -f "$BIN/$image" ] || continue
  documented=$(docs_imports "$image" | tr '\n' ' ')
  actual=$(imports_of "$BIN/$image" | tr '\n' ' ')
  check "docs.imports.$image" "docs/windows.md lists [${documented% }], the image imports [${actual% }]" \
    [ "$documented" = "$actual" ]
done

# Every image carries a version resource with the project's version, as
# Windows reads it (the probe tests/windows/probes/version_info.cpp).
version=$(sed -n 's/^project(h33 VERSION \([0-9.]*\) .*/\1/p' "$SRC/CMakeLists.txt")
mkdir -p "$WORK/version"
if ! x86_64-w64-mingw32-g++ -O1 -static -o "$WORK/version/version_info.exe" \
      "$SRC/tests/windows/probes/version_info.cpp" -lversion 2> "$WORK/version/probe.log"; then
  fail version.probe "the probe did not build (see $WORK/version/probe.log)"
else
  for image in valtor.dll kesvan.dll libufun.dll libugopenint.dll h33host.exe; do
    [ -f "$BIN/$image" ] || { fail "version.$image" "$BIN/$image was not built"; continue; }
    win "$WORK/version/$image.txt" /dev/null "$WORK/version/version_info.exe" "$BIN/$image"
    got=$(tr -d '\r' < "$WORK/version/$image.txt" | tr '\n' ';')
    want="FileVersionNumber $version.0;ProductVersionNumber $version.0;FileVersion $version;ProductVersion $version;OriginalFilename $image;"
    check "version.$image" "the version resource reads [$got], expected [$want]" [ "$got" = "$want" ]
  done
fi
