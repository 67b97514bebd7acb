# Sourced by the scenarios on signals, after lib.sh: korvanel as a shell's job.
# Job control: each background job in a process group of its own, as an interactive shell
# runs it, so that a stop signal does stop it (an orphaned group is never stopped).
set -m
ulimit -c 0

# start_job [args...]: korvanel as such a job, every signal at its default; sets korvanel_pid.
start_job() {
    env --default-signal "$KORVANEL" "$@" 2>"$work/korvanel.stderr" &
    korvanel_pid=$!
}
is_stopped() { [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = T ]; }
# reports_since COUNT: the launcher's output reports after its first COUNT ones.
reports_since() { outputs launcher | tail -n +"$(($1 + 1))"; }
