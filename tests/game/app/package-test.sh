#!/bin/sh
# Makes the Debian package from the build folder, unpacks it into a temporary root, checks the
# desktop files with the desktop's validators and starts the unpacked game headless: it must find
# its data from its own place and load.
set -u
build="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cd "$build" || fail "no build folder $build"
cpack -G DEB -B "$root/out" >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; fail "cpack could not make the package"; }
package=$(ls "$root"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "cpack made no .deb"
dpkg-deb -x "$package" "$root/tree" || fail "the package does not unpack"
usr="$root/tree/usr"

[ -x "$usr/bin/moltrix" ] || fail "no bin/moltrix in the package"
for file in images/atoms.png data/atomicfont.txt sounds/capclick.wav music/moltrix.it; do
    [ -f "$usr/share/moltrix/$file" ] || fail "no share/moltrix/$file in the package"
done
desktop="$usr/share/applications/example.nuvaro.Moltrix.desktop"
metainfo="$usr/share/metainfo/example.nuvaro.Moltrix.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry in the package"
# The desktop finds the icon by the entry's name for it in the hicolor theme.
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -n "$icon" ] || fail "the desktop entry names no icon"
for size in 16 32 48 64 128 256; do
    [ -f "$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon $icon"
done
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" >"$root/appstream.log" 2>&1 || { cat "$root/appstream.log"; fail "the metainfo is not valid"; }
dpkg-deb -f "$package" Depends | grep -q libsdl2 || fail "the package does not depend on SDL"

mkdir "$root/home"
env -u MOLTRIX_DATA MOLTRIX_HOME="$root/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$usr/bin/moltrix" --self-test || fail "the installed game did not load"
echo "package $(basename "$package") installs and loads"
