# Shared helpers of the end-to-end scripts (sourced by each script, never
# run on its own).
#
#   fail MESSAGE...        ends the script: "FAIL [case]: MESSAGE" (the case
#                          is $case_name when a script sets it), then the
#                          first 3000 bytes of each file in fail_show
#   enter_work             makes $H33_WORK (created when missing) the
#                          current folder
#   capture OUT ERR CMD... runs CMD with its standard output in OUT and its
#                          error output in ERR; its exit status in $status
#                          (set -e does not end the script on it)
#   expect_status WANT OUT ERR CMD...
#                          capture, and fail unless the status is WANT
#   expect_line FILE TEXT [WHY]
#                          fail unless FILE holds a line that is exactly TEXT
#   mom_value FILE NAME    the text of MOM variable NAME in a --mom-out
#                          file ("set mom_NAME {TEXT}"); empty when absent
#   address_space_limit_works
#                          true when `ulimit -v` can bound h33host: not under
#                          the sanitizers or valgrind, which reserve address
#                          space of their own
#   require_address_space_limit
#                          exits 77 (skipped), saying why, unless
#                          address_space_limit_works
#
# A script that cannot run here says why and exits 77, which ctest shows as
# skipped.  H33_REALDATA, the folder of real programs, comes from the test
# run's environment, else from the build's configuration.

case_name=${case_name:-}
H33_REALDATA=${H33_REALDATA:-${H33_REALDATA_DEFAULT:-}}
fail_show=()

fail() {
    echo "FAIL${case_name:+ [$case_name]}: $*"
    local file
    for file in "${fail_show[@]}"; do
        [ -f "$file" ] && head -c 3000 "$file"
    done
    exit 1
}

enter_work() {
    mkdir -p "$H33_WORK"
    cd "$H33_WORK"
}

capture() {
    local out=$1 err=$2
    shift 2
    set +e
    "$@" >"$out" 2>"$err"
    status=$?
    set -e
}

expect_status() {
    local want=$1 out=$2 err=$3
    shift 3
    capture "$out" "$err" "$@"
    [ "$status" = "$want" ] || { cat "$out" "$err"; fail "$* gave status $status (want $want)"; }
}

expect_line() {
    local file=$1 text=$2 why=${3:-}
    grep -qxF -- "$text" "$file" || { cat "$file"; fail "${why:-$file} lacks the line [$text]"; }
}

mom_value() {
    sed -n "s/^set mom_$2 {\(.*\)}\$/\1/p" "$1"
}

address_space_limit_works() {
    # ldd's output is taken whole: with pipefail, `ldd | grep -q` fails when
    # grep stops reading early and ldd gets SIGPIPE.
    local libraries
    libraries=$(ldd "$H33HOST" 2>/dev/null || true)
    [ -z "${H33_MEMCHECK:-}" ] && [[ "$libraries" != *libasan* ]]
}

require_address_space_limit() {
    if ! address_space_limit_works; then
        echo "SKIP: the address-space limit cannot hold a sanitizer or valgrind run"
        exit 77
    fi
}
