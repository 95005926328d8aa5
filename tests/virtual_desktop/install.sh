#!/usr/bin/env bash
# An installed program: `cmake --install` puts the program, its desktop entry,
# its software-centre metadata, its icons, its data and the files Debian asks
# for in their standard places and nothing anywhere else; the desktop entry
# and the metadata pass the desktop's own validators; and the program finds
# the default picture there, also when the installed tree has been moved
# (here: installed under a prefix other than the one it was built for).
#   install.sh PROGRAM BUILD_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
desk_init "$1"
install_read_build "$2"
for tool in desktop-file-validate appstreamcli rsvg-convert; do
    command -v "$tool" >/dev/null || desk_fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

prefix=$DESK_TMP/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$DESK_TMP/install.log" 2>&1 \
    || { cat "$DESK_TMP/install.log" >&2; desk_fail "cmake --install failed"; }

entry_name=$APP_ID.desktop
entry=$prefix/share/applications/$entry_name
metainfo=$prefix/share/metainfo/$APP_ID.metainfo.xml
svg=$prefix/share/icons/hicolor/scalable/apps/restiq-alarm.svg
doc=$prefix/share/doc/restiq-alarm
required=(bin/restiq-alarm "share/applications/$entry_name" "share/metainfo/$APP_ID.metainfo.xml"
    share/restiq-alarm/Alarm.bmp share/restiq-alarm/Chime.wav share/restiq-alarm/Bell.wav
    share/restiq-alarm/Beeps.wav share/icons/hicolor/scalable/apps/restiq-alarm.svg
    share/doc/restiq-alarm/copyright share/doc/restiq-alarm/changelog.gz share/man/man1/restiq-alarm.1.gz)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    required+=("share/icons/hicolor/${size}x${size}/apps/restiq-alarm.png")
done
for file in "${required[@]}"; do
    [[ -f "$prefix/$file" && -s "$prefix/$file" ]] || desk_fail "not installed: $file"
done
# The sound module, in the program's folder of the library folder (lib/ or
# lib/<multiarch>/, as the build was configured).
[[ -n "$(find "$prefix/lib" -path '*/restiq-alarm/modules/restiq-alarm-sound.so' -type f -size +0 2>/dev/null)" ]] \
    || desk_fail "not installed: the sound module restiq-alarm-sound.so"

# The program and its module, installed or as built, look for libraries only
# where the system keeps them: a search path of their own is tried first, and
# an empty entry in one stands for the folder the program is started from.
for binary in "$prefix/bin/restiq-alarm" "$(find "$prefix/lib" -name restiq-alarm-sound.so)" \
    "$DESK_PROGRAM" "$(dirname "$DESK_PROGRAM")/restiq-alarm-sound.so"; do
    search_path=$(readelf -dW "$binary" | grep -E '\((RUNPATH|RPATH)\)')
    [[ -z "$search_path" ]] || desk_fail "$binary has a library search path of its own: $search_path"
done

# Nothing lands outside the program's own places (a test program, a library,
# a header, a second desktop entry would): the program's data folder may hold
# more than the default picture (pictures, translations).
while IFS= read -r file; do
    case $file in
        bin/restiq-alarm | "share/applications/$entry_name" | "share/metainfo/$APP_ID.metainfo.xml") ;;
        share/icons/hicolor/scalable/apps/restiq-alarm.svg) ;;
        share/icons/hicolor/*x*/apps/restiq-alarm.png) ;;
        share/restiq-alarm/*) ;;
        lib/restiq-alarm/modules/restiq-alarm-sound.so | lib/*/restiq-alarm/modules/restiq-alarm-sound.so) ;;
        share/doc/restiq-alarm/copyright | share/doc/restiq-alarm/changelog.gz) ;;
        share/man/man1/restiq-alarm.1.gz) ;;
        *) desk_fail "installed where the program has no business: $file" ;;
    esac
done < <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[[ -z "$(find "$prefix" -name '* *' -o -perm -o+w ! -type l)" ]] \
    || desk_fail "installed names with blanks or files anyone may write: $(find "$prefix" -name '* *' -o -perm -o+w ! -type l)"

# The program.
[[ -x "$prefix/bin/restiq-alarm" ]] || desk_fail "installed program is not executable"
cmp -s "$SOURCE_DIR/data/Alarm.bmp" "$prefix/share/restiq-alarm/Alarm.bmp" \
    || desk_fail "the installed default picture is not data/Alarm.bmp"
for sound in Chime.wav Bell.wav Beeps.wav; do
    cmp -s "$SOURCE_DIR/data/sounds/$sound" "$prefix/share/restiq-alarm/$sound" \
        || desk_fail "the installed $sound is not data/sounds/$sound"
done

# The icons: each sized one at its size, and the scalable one drawing the
# same clock as the largest (rendered at 256 pixels, it differs from it only
# by edge smoothing).
for size in "${sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/restiq-alarm.png
    [[ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" == "${size}x${size}" ]] \
        || desk_fail "icon $icon is not ${size}x${size}"
done
rsvg-convert -w 256 -h 256 "$svg" -o "$DESK_TMP/svg-256.png" 2>"$DESK_TMP/rsvg.log" \
    || desk_fail "the scalable icon does not render: $(cat "$DESK_TMP/rsvg.log")"
difference=$(compare -metric RMSE "$DESK_TMP/svg-256.png" \
    "$prefix/share/icons/hicolor/256x256/apps/restiq-alarm.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
[[ -n "$difference" ]] && awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' \
    || desk_fail "the scalable icon does not draw the sized icons' clock (RMSE ${difference:-unknown})"

# The desktop entry: valid, named after the id, launching the installed
# program with the installed icon.
desktop-file-validate "$entry" >"$DESK_TMP/entry.log" 2>&1 \
    || desk_fail "desktop-file-validate: $(cat "$DESK_TMP/entry.log")"
[[ ! -s "$DESK_TMP/entry.log" ]] || desk_fail "desktop-file-validate warns: $(cat "$DESK_TMP/entry.log")"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Restiq Alarm' 'Exec=restiq-alarm' 'Icon=restiq-alarm'; do
    grep -qxF "$line" "$entry" || desk_fail "desktop entry lacks '$line'"
done

# The metadata: valid, for this id and this version, launching the installed
# entry; its screenshot is the one the source tree publishes.
appstreamcli validate --no-net --pedantic "$metainfo" >"$DESK_TMP/metainfo.log" 2>&1 \
    || desk_fail "appstreamcli validate: $(cat "$DESK_TMP/metainfo.log")"
appstreamcli validate-tree --no-net "$prefix" >"$DESK_TMP/tree.log" 2>&1 \
    || desk_fail "appstreamcli validate-tree: $(cat "$DESK_TMP/tree.log")"
xml_value() { sed -n "s|.*<$1[^>]*>\([^<]*\)</$1>.*|\1|p" "$metainfo"; }
[[ "$(xml_value id)" == "$APP_ID" ]] || desk_fail "metadata id '$(xml_value id)' is not $APP_ID"
[[ "$(xml_value launchable)" == "$entry_name" ]] || desk_fail "metadata launches '$(xml_value launchable)', not $entry_name"
grep -q "<release version=\"$VERSION\" date=\"[0-9-]*\"" "$metainfo" || desk_fail "metadata has no release $VERSION"
homepage=$(grep -o '<url type="homepage">[^<]*' "$metainfo" | sed 's/.*>//')
shot_url=$(xml_value image)
[[ -n "$homepage" && "$shot_url" == "$homepage"* ]] || desk_fail "screenshot '$shot_url' is not under the home page '$homepage'"
shot_file=$SOURCE_DIR/data/${shot_url#"$homepage"}
[[ "$(identify -format '%m' "$shot_file" 2>/dev/null)" == PNG ]] \
    || desk_fail "the screenshot $shot_url is not a PNG in the source tree ($shot_file)"

# What Debian asks every package for: the copyright file naming the licence,
# and the changelog, compressed, whose latest entry is this version.
grep -qx "License: $(sed -n 's/^set(RESTIQ_LICENSE "\(.*\)")$/\1/p' "$SOURCE_DIR/CMakeLists.txt")" "$doc/copyright" \
    || desk_fail "the copyright file does not name the program's licence"
[[ "$(gzip -dc "$doc/changelog.gz" | head -n 1)" == "restiq-alarm ($VERSION) "* ]] \
    || desk_fail "the changelog's latest entry is not $VERSION: $(gzip -dc "$doc/changelog.gz" | head -n 1)"

install_first_start "$prefix/bin/restiq-alarm" installed-first-start
desk_pass
