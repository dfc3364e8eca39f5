#!/usr/bin/env bash
# The tests of a build tree, as `make test` runs them.
#
#   bash tests/run_ctest.sh BUILD_DIR [CTEST_ARGUMENT...]
#
# ctest's whole output goes to BUILD_DIR/Testing/ctest.log.  The terminal
# gets what a reader needs: every test that failed or did not run, with its
# output, and ctest's summary; the start and pass line of each passing test
# stay in the log (H33_TEST_VERBOSE=1 prints them too).  The exit status is
# ctest's.
set -u
build_dir=$1
shift
log="$build_dir/Testing/ctest.log"
mkdir -p "$build_dir/Testing"

passing_line='^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ +Test +#[0-9]+: .* +Passed +[0-9.]+ sec$'
if [ "${H33_TEST_VERBOSE:-0}" = 1 ]; then
  passing_line='^$.'
fi
(cd "$build_dir" && ctest --output-on-failure "$@") 2>&1 | tee "$log" |
  grep --line-buffered -v -E "$passing_line"
status=${PIPESTATUS[0]}
echo "(every test's line in $log)"
exit "$status"
