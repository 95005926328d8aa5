#!/usr/bin/env bash
# Another local user cannot stop the program, nor take what a second start
# asks of it. In a runtime folder shared by every user (mode 1777), the other
# user has made the lock and bound the socket that the program would use
# there, and holds the one and listens on the other. A runtime folder of the
# other user's, or the user's own with mode 0755, could be set up the same
# way. The program uses none of them: it starts and shows its clock window,
# and says on standard error, in one line, that it runs without a
# hand-over. A second start on the same file finds the lock beside the file
# held, says that the program runs but does not answer, and ends with status
# 1 at once, without a window: no second writer, and no request to the
# other user. The other user is made for the test (useradd) and removed
# with everything of theirs at its end (userdel -r), however it ends.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
(( EUID == 0 )) || desk_skip "adding a user takes root"
command -v useradd >/dev/null && command -v userdel >/dev/null && command -v setpriv >/dev/null \
    || desk_skip "useradd, userdel or setpriv is missing"

other=restiq$$
other_pids=()
shared=""
remove_other_user()
{
    local pid
    for pid in "${other_pids[@]}"; do desk_stop_pid "$pid"; done
    userdel -r "$other" >/dev/null 2>&1 || userdel "$other" >/dev/null 2>&1 \
        || desk_log "could not remove the user $other"
    [[ -n "$shared" ]] && rm -rf "$shared"
}
trap 'status=$?; remove_other_user; (exit $status); desk_cleanup' EXIT
useradd --create-home --shell /usr/sbin/nologin "$other" 2>"$DESK_TMP/useradd.log" \
    || desk_skip "cannot add a user here: $(head -c 200 "$DESK_TMP/useradd.log")"
other_uid=$(id -u "$other") other_gid=$(id -g "$other")
# Run in the background as the other user, each one process from setpriv on
# (it and what it starts take the place of one another), so that stopping
# its PID stops it; their output goes to a log of the test's own.
as_other=(setpriv --reuid="$other_uid" --regid="$other_gid" --init-groups --)
desk_start_x

file=$(desk_config_file)
message="Running without a hand-over"

# The names the program gives its lock and socket in a runtime folder: the
# key is the start of the SHA-256 of the settings file's path.
key=$(printf '%s' "$(realpath -m "$file")" | sha256sum | cut -c1-16)

# The other user's stand-ins, in a folder outside the test's own (which only
# root may enter): the lock, held, and the socket, bound, with every
# datagram that reaches it written to $received.
shared=$(mktemp -d "${TMPDIR:-/tmp}/restiq-shared.XXXXXX") || desk_fail "no shared folder"
chmod 1777 "$shared"
received=$shared/received
squat_in()
{
    local folder=$1
    "${as_other[@]}" bash -c 'exec 9>>"$1" && flock --nonblock 9 && exec sleep 600' _ "$folder/restiq-alarm-$key.lock" \
        >>"$DESK_TMP/other-user.log" 2>&1 &
    other_pids+=($!)
    "${as_other[@]}" perl -MSocket -e '
        my ($path, $log) = @ARGV;
        socket(my $socket, AF_UNIX, SOCK_DGRAM, 0) or die "socket: $!";
        unlink $path;
        bind($socket, pack_sockaddr_un($path)) or die "bind: $!";
        chmod 0666, $path;
        open(my $out, ">>", $log) or die "$log: $!";
        $out->autoflush(1);
        print $out "listening\n";
        while (defined(recv($socket, my $datagram, 256, 0))) { print $out "received $datagram\n"; }
    ' "$folder/restiq-alarm-$key.socket" "$received" >>"$DESK_TMP/other-user.log" 2>&1 &
    other_pids+=($!)
    # Only once the other user has made it: flock would make a missing lock
    # itself, root's, which the other user could then not open.
    lock_held()
    {
        [[ -f "$folder/restiq-alarm-$key.lock" ]] && ! flock --nonblock "$folder/restiq-alarm-$key.lock" true 2>/dev/null
    }
    listening() { grep -qx listening "$received" 2>/dev/null; }
    desk_wait_until "$DESK_TIMEOUT" lock_held || desk_fail "the other user does not hold the lock in $folder"
    desk_wait_until "$DESK_TIMEOUT" listening || desk_fail "the other user's socket does not listen in $folder"
}

shared_runtime()
{
    runtime=$shared/runtime
    mkdir -m 1777 "$runtime"
    squat_in "$runtime"
}
other_users_runtime()
{
    runtime=$DESK_TMP/other-users-runtime
    mkdir -m 700 "$runtime"
    chown "$other_uid:$other_gid" "$runtime"
}
open_runtime()
{
    runtime=$DESK_TMP/open-runtime
    mkdir -m 755 "$runtime"
}

# not_used LABEL SETUP: the program runs with the runtime folder SETUP makes
# and leaves it alone.
not_used()
{
    local label=$1
    "$2"
    local before; before=$(ls -A "$runtime")
    : >"$DESK_TMP/app.log"
    DESK_APP_ENV=("XDG_RUNTIME_DIR=$runtime")
    desk_start_app
    desk_close_first_start_preferences
    local first=$DESK_APP_PID w
    w=$(desk_wait_window "$first" '^.+$') || desk_fail "no clock window ($label)"
    desk_wait_state "$w" Normal || desk_fail "clock window not shown ($label)"
    local said; said=$(grep -F "$message" "$DESK_TMP/app.log")
    [[ $(grep -c . <<<"$said") == 1 && "$said" == *"$runtime"* ]] \
        || desk_fail "no line saying the program runs without a hand-over, naming $runtime ($label)"
    desk_log "$label: $said"

    desk_start_app
    unset DESK_APP_ENV
    local second=$DESK_APP_PID
    desk_wait_exit "$second" 5 || desk_fail "the second start still runs 5 s on ($label)"
    [[ "$DESK_EXIT_CODE" == 1 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE ($label)"
    grep -qF "is already running for $file, but does not answer." "$DESK_TMP/app.log" \
        || desk_fail "the second start did not say that the program runs ($label)"
    [[ -z "$(desk_windows "$second")" ]] || desk_fail "the second start left a window ($label)"
    desk_running "$first" || desk_fail "the program ended ($label)"
    [[ "$(ls -A "$runtime")" == "$before" ]] || desk_fail "the runtime folder was used ($label): $(ls -lA "$runtime")"
    ! grep -q '^received' "$received" 2>/dev/null || desk_fail "the other user's socket got a request ($label)"

    desk_close "$w"
    desk_wait_exit "$first" || desk_fail "the program still runs after its close ($label)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE ($label)"
}

not_used "a shared runtime folder with the other user's lock and socket" shared_runtime
not_used "the other user's runtime folder" other_users_runtime
not_used "a runtime folder of mode 0755" open_runtime

desk_pass
