#!/usr/bin/env bash
# The Debian package, built once from the build tree with the README's
# command: its runtime dependencies are computed, not written by hand; it has
# no maintainer scripts (dpkg's triggers refresh the icon, desktop and
# metadata caches); lintian finds no error in it; its files are exactly what
# `cmake --install --prefix /usr` installs, owned by root with the usual
# modes; and the program unpacked from it starts on a virtual desktop, finds
# its default picture and shows its window.
#   package.sh PROGRAM BUILD_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
desk_init "$1"
install_read_build "$2"
command -v dpkg-deb >/dev/null || desk_skip "not a Debian system (no dpkg-deb)"
for tool in cpack dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || desk_fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

# Built into a folder of the test's own, so that tests running side by side
# never share CPack's working files.
out=$DESK_TMP/package
(cd "$BUILD_DIR" && cpack -G DEB -B "$out") >"$DESK_TMP/cpack.log" 2>&1 \
    || { cat "$DESK_TMP/cpack.log" >&2; desk_fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
deb=$out/restiq-alarm_${VERSION}_$arch.deb
[[ -f "$deb" ]] || desk_fail "no $deb: $(ls "$out")"

# The control data.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == restiq-alarm && "$(field Version)" == "$VERSION" && "$(field Architecture)" == "$arch" ]] \
    || desk_fail "package is $(field Package) $(field Version) $(field Architecture)"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6multimedia6 libsndfile1; do
    [[ ", $depends" == *", $library (>= "* ]] || desk_fail "Depends lacks a versioned $library: $depends"
done
[[ "$(field Recommends)" == "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n" ]] || desk_fail "Recommends: $(field Recommends)"
[[ -n "$(field Maintainer)" && -n "$(field Homepage)" && "$(field Description)" == *$'\n'* ]] \
    || desk_fail "maintainer, home page or long description missing"
mkdir "$DESK_TMP/control"
dpkg-deb -e "$deb" "$DESK_TMP/control"
[[ "$(cd "$DESK_TMP/control" && ls | sort | tr '\n' ' ')" == "control md5sums " ]] \
    || desk_fail "control files other than control and md5sums: $(ls "$DESK_TMP/control")"

# Lintian: no error; its warnings and notes go to the artifacts for a
# reader. Any other failing status means it could not check the package.
lintian --no-cfg --fail-on error --display-level '>=pedantic' --display-experimental "$deb" \
    >"$DESK_ARTIFACTS/lintian.txt" 2>"$DESK_TMP/lintian.log"
status=$?
grep -q '^E: ' "$DESK_ARTIFACTS/lintian.txt" && desk_fail "lintian errors: $(grep '^E: ' "$DESK_ARTIFACTS/lintian.txt")"
(( status == 0 )) || desk_fail "lintian did not run (status $status): $(cat "$DESK_TMP/lintian.log")"
desk_log "lintian: $(grep -c '^W: ' "$DESK_ARTIFACTS/lintian.txt") warning(s), in $DESK_ARTIFACTS/lintian.txt"

# The contents are the install under /usr, entry for entry, root's, with
# modes 755 for folders and programs and 644 for the rest.
DESTDIR=$DESK_TMP/installed cmake --install "$BUILD_DIR" --prefix /usr >"$DESK_TMP/install.log" 2>&1 \
    || { cat "$DESK_TMP/install.log" >&2; desk_fail "cmake --install failed"; }
(cd "$DESK_TMP/installed" && find usr | sort) >"$DESK_TMP/installed.list"
dpkg-deb -c "$deb" >"$DESK_TMP/contents.txt"
awk '{ print $6 }' "$DESK_TMP/contents.txt" | sed 's|^\./||; s|/$||' | grep . | sort >"$DESK_TMP/package.list"
diff -u "$DESK_TMP/installed.list" "$DESK_TMP/package.list" >"$DESK_TMP/contents.diff" \
    || desk_fail "package contents differ from the install (- installed, + package): $(cat "$DESK_TMP/contents.diff")"
while read -r mode owner _ _ _ path _; do
    expected=-rw-r--r--
    [[ $mode == d* || $path == ./usr/bin/* ]] && expected=${mode:0:1}rwxr-xr-x
    [[ "$owner" == root/root && "$mode" == "$expected" ]] || desk_fail "$path is $mode $owner"
done <"$DESK_TMP/contents.txt"

# The program as the package installs it, unpacked rather than installed.
root=$DESK_TMP/root
dpkg-deb -x "$deb" "$root"
file "$root/usr/bin/restiq-alarm" | grep -q ', stripped' || desk_fail "the packaged program is not stripped"
install_first_start "$root/usr/bin/restiq-alarm" unpacked-first-start
desk_pass
