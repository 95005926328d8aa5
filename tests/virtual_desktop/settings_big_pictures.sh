#!/usr/bin/env bash
# Pictures take bounded memory: a small file can hold a huge picture (a
# one-colour PNG of 5600 x 5600 pixels is about 100 KB and 120 MB decoded).
# Ten alarms naming ten copies of it take less than 100 MB more than one
# alarm naming it, because each is decoded no larger than the screen; and
# ten alarms naming one file through ten links decode it once.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1280x1024
file=$(desk_config_file)

big=$DESK_WORKDIR/big-1.png
convert -size 5600x5600 xc:orange "$big" || desk_fail "cannot make the picture"
for n in $(seq 2 10); do cp "$big" "$DESK_WORKDIR/big-$n.png"; done
for n in $(seq 1 10); do ln "$big" "$DESK_WORKDIR/link-$n.png"; done

# settings COUNT NAME: COUNT alarms, the n-th naming NAME with n for '#'.
settings()
{
    echo '[Settings]'
    echo "AlarmCount=$1"
    local n
    for (( n = 1; n <= $1; ++n )); do
        echo "[Alarm.$n]"
        echo "Message=Picture $n"
        echo "Picture=$DESK_WORKDIR/${2//\#/$n}"
    done
}

# resident_kb COUNT NAME: starts the program on those alarms and prints its
# resident memory once the clock window shows, then ends it.
resident_kb()
{
    settings "$1" "$2" | desk_write_config
    desk_start_app
    desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}' 30 >/dev/null || desk_fail "no clock window ($1 x $2)"
    awk '/^VmRSS:/ { print $2 }' "/proc/$DESK_APP_PID/status"
    desk_signal "$DESK_APP_PID" TERM
    desk_wait_exit "$DESK_APP_PID" 30 || desk_fail "still running after SIGTERM"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
}

one=$(resident_kb 1 'big-1.png')
ten=$(resident_kb 10 'big-#.png')
linked=$(resident_kb 10 'link-#.png')
desk_log "resident memory: one picture $(( one / 1024 )) MB, ten copies $(( ten / 1024 )) MB, ten links $(( linked / 1024 )) MB"
# A sanitized build keeps freed memory aside: its figures say nothing here.
if [[ "${RESTIQ_SANITIZED:-0}" != 1 ]]; then
    (( ten - one < 100 * 1024 )) || desk_fail "ten copies take $(( (ten - one) / 1024 )) MB more than one"
    # One decoded picture of at most the screen's size (5 MB) for all ten links.
    (( linked - one < 20 * 1024 )) || desk_fail "ten links take $(( (linked - one) / 1024 )) MB more than one"
fi
desk_pass
