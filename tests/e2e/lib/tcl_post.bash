# Shared start of the end-to-end scripts that run a Tcl post script through
# h33host post: skipped (status 77) when h33host was built without Tcl; otherwise the
# script goes on in its work folder.
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

if [ "${H33_WITH_TCL:-OFF}" != "ON" ]; then
    echo "SKIP: h33host was built without Tcl"
    exit 77
fi
enter_work
