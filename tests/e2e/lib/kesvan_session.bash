# Shared set-up of the kesvan end-to-end scripts: a fresh work folder with a
# private home (so the settings store is the test's own), and `run`, one
# plug-in call through h33host driven by an action text.
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work="$H33_WORK"
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_CONFIG_HOME


# run NAME ACTIONS [h33host options...]: one plug-in call; leaves
# $work/NAME.mom and $work/NAME.log.
run() {
    local name="$1" actions="$2"
    shift 2
    printf '%b' "$actions" > "$work/$name.act"
    "$H33HOST" --env "UGII_CAM_POST_DIR=$H33_SRC/examples/" --dialog "$work/$name.act" \
        --mom-out "$work/$name.mom" --transcript "$work/$name.log" "$@" kesvan 2>/dev/null \
        || fail "$name: h33host exited with $?"
}
