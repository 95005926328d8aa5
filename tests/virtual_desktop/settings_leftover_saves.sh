#!/usr/bin/env bash
# A save killed just as its new file was to replace the settings file leaves
# that new file beside it, as large as the settings, under a name of the
# program's own: ".", the file's name, ".", six random letters or digits and
# ".restiq-save". The program that starts and holds the lock removes such
# files, and nothing else: the user's own copies whatever their names
# ("RestiqAlarm.INI.Backup", "RestiqAlarm.INI.OldCfg"), a name a letter short,
# a link named like one (and what it points to), a folder named like one,
# another file's leftover stay as they were. A second start while the program
# runs removes nothing, since the running program's save may be under way;
# the next program to hold the lock does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
folder=$XDG_CONFIG_HOME

# A settings file, and the save's new file: the same file with twenty
# thousand alarms more.
desk_write_config <<'EOF'
[Settings]
AlarmCount=1
Alarm1On=1

[Alarm.1]
StartHour=9
StartMinute=0
EndHour=17
EndMinute=0
Repeating=1
Interval=30
Message=Look out of the window
OnMonday=1
EOF
original=$DESK_TMP/original.ini
cp "$file" "$original"
{
    cat "$file"
    for (( n = 2; n <= 20000; ++n )); do
        printf '[Alarm.%d]\nStartHour=9\nInterval=30\nMessage=Leftover alarm number %d of a save\n' "$n" "$n"
    done
} >"$folder/.RestiqAlarm.INI.QwErTy.restiq-save"
echo "the link's target" >"$DESK_TMP/target"
echo "five letters" >"$folder/.RestiqAlarm.INI.QwErT.restiq-save"
echo "another file's" >"$folder/.Other.INI.QwErTy.restiq-save"
echo "the user's own copy" >"$folder/RestiqAlarm.INI.backup"
echo "the user's backup" >"$folder/RestiqAlarm.INI.Backup"
echo "the user's old settings" >"$folder/RestiqAlarm.INI.OldCfg"
echo "six letters of both cases" >"$folder/RestiqAlarm.INI.QwErTy"
ln -s "$DESK_TMP/target" "$folder/.RestiqAlarm.INI.AsDfGh.restiq-save"
mkdir "$folder/.RestiqAlarm.INI.ZxCvBn.restiq-save"
echo "kept" >"$folder/.RestiqAlarm.INI.ZxCvBn.restiq-save/inside"
kept=$(printf '%s\n' .Other.INI.QwErTy.restiq-save .RestiqAlarm.INI.AsDfGh.restiq-save \
    .RestiqAlarm.INI.QwErT.restiq-save .RestiqAlarm.INI.ZxCvBn.restiq-save RestiqAlarm.INI.backup \
    RestiqAlarm.INI.Backup RestiqAlarm.INI.OldCfg RestiqAlarm.INI.QwErTy | sort | paste -sd' ')

# beside_the_file: what lies in the folder besides the settings file and its lock.
beside_the_file() { ls -A "$folder" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock' | sort | paste -sd' '; }

# start LABEL: starts the program and waits for its clock window ($w).
start()
{
    desk_start_app
    first=$DESK_APP_PID
    w=$(desk_wait_window "$first" '^.+$') || desk_fail "no clock window ($1)"
    desk_wait_state "$w" Normal || desk_fail "clock window not shown ($1)"
}

start "first start"
[[ "$(beside_the_file)" == "$kept" ]] || desk_fail "beside the settings file after the start: $(beside_the_file); expected: $kept"
[[ "$(readlink "$folder/.RestiqAlarm.INI.AsDfGh.restiq-save")" == "$DESK_TMP/target" && "$(cat "$DESK_TMP/target")" == "the link's target" ]] \
    || desk_fail "the link named like a save, or its target, was changed"
[[ "$(cat "$folder/.RestiqAlarm.INI.ZxCvBn.restiq-save/inside")" == kept ]] || desk_fail "the folder named like a save was changed"
cmp -s "$file" "$original" || desk_fail "the settings file was changed at the start"

# A save of the running program, as a second start would find it.
echo "[Settings]" >"$folder/.RestiqAlarm.INI.PoIuYt.restiq-save"
desk_start_app
second=$DESK_APP_PID
desk_wait_exit "$second" || desk_fail "the second start still runs"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE"
[[ -f "$folder/.RestiqAlarm.INI.PoIuYt.restiq-save" ]] || desk_fail "the second start removed the running program's save"

desk_close "$w"
desk_wait_exit "$first" || desk_fail "the program still runs after its close"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after its close"
start "the start after it"
[[ "$(beside_the_file)" == "$kept" ]] || desk_fail "beside the settings file after the next start: $(beside_the_file); expected: $kept"
desk_close "$w"
desk_wait_exit "$first" || desk_fail "the program still runs after its last close"

desk_pass
