# Sourced by the desktop tests, after they define fail().

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, fails at the deadline.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.05
    done
}
