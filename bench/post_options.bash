# Sourced by the scripts that run h33host on the guarded cases.

# Splits convert options into the five doubles of mom_valtor_param, which go
# in as the MOM array a post sets (--set-array), and the options passed on as
# they are:
#   split_post_options OPTIONS...
# sets param_list (the five values with commas between them: the defaults
# 100,1200,50,5,50 where no --reverse, --max-feed, --acc, --centripetal or
# --arc-dist gives one) and the array others (every other option, in order).
split_post_options() {
    local param=(100 1200 50 5 50)
    others=()
    while [ $# -gt 0 ]; do
        case $1 in
        --reverse) param[0]=$2; shift 2 ;;
        --max-feed) param[1]=$2; shift 2 ;;
        --acc) param[2]=$2; shift 2 ;;
        --centripetal) param[3]=$2; shift 2 ;;
        --arc-dist) param[4]=$2; shift 2 ;;
        *) others+=("$1"); shift ;;
        esac
    done
    local IFS=,
    param_list="${param[*]}"
}
