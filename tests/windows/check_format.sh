# Windows tests, l: the format check of the project's printf-style
# functions (sourced by tests/windows/run.sh).  On Windows the code formats
# with mingw-w64's C99 printf (its C++ headers select it), so the check
# must be gnu_printf's (H33_PRINTF_FORMAT, host/printf_format.h), not
# msvcrt's, which knows no %zu or %lld.
#   format.probe.accepts   a function declared with H33_PRINTF_FORMAT takes
#                          %zu, %lld, %hhd and %Lf without a warning;
#   format.probe.refuses   and a wrong argument is still refused;
#   format.SOURCE          every source that declares or calls one of the
#                          project's printf-style functions compiles with
#                          format warnings as errors.

f=$WORK/format
mkdir -p "$f"
CXX_WIN=x86_64-w64-mingw32-g++
# The project's folders of headers, for compiling its sources one by one.
includes=()
while IFS= read -r dir; do includes+=("-I$dir"); done < <(
  find "$SRC/converter" "$SRC/host" "$SRC/options_dialog" "$SRC/sim_host" "$SRC/platform" \
    -name '*.h' -printf '%h\n' | sort -u)
includes+=("-I$SRC/sim_host")
refused() { ! compile "$@"; }
compile() { # OUTPUT-LOG SOURCE: syntax only, C++17, format warnings as errors
  "$CXX_WIN" -std=c++17 -fsyntax-only -fexec-charset=CP1251 -Wformat=2 -Werror=format \
    "${includes[@]}" "$2" > "$1" 2>&1
}
cat > "$f/probe.cpp" <<'PROBE'
#include <cstddef>
#include "printf_format.h"
void note(const char *format, ...) H33_PRINTF_FORMAT(1, 2);
void uses(std::size_t count, long long big, signed char small, long double wide)
{
    note("%zu %lld %hhd %Lf", count, big, small, wide);
#ifdef H33_WRONG_ARGUMENT
    note("%d", 1.5);
#endif
}
PROBE
if ! command -v "$CXX_WIN" >/dev/null; then
  fail format.compiler "$CXX_WIN is not installed"
else
  check format.probe.accepts "the gnu_printf formats are refused (see $f/accepts.log)" \
    compile "$f/accepts.log" "$f/probe.cpp"
  cp "$f/probe.cpp" "$f/wrong.cpp"
  sed -i '1i #define H33_WRONG_ARGUMENT' "$f/wrong.cpp"
  check format.probe.refuses "a double for %d passes the check" \
    refused "$f/refuses.log" "$f/wrong.cpp"
  while IFS= read -r source; do
    name=${source#"$SRC"/}
    check "format.$name" "format warnings (see $f/${name//\//_}.log)" \
      compile "$f/${name//\//_}.log" "$source"
  done < <(grep -lE 'H33_PRINTF_FORMAT|log_message\(|syslog_printf\(|list_text\(|append_format\(' \
             "$SRC"/converter/*/*.cpp "$SRC"/options_dialog/*.cpp | sort)
fi
