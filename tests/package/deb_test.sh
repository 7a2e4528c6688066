#!/usr/bin/env bash
# The Debian package, installed as a user installs it (CTest fixtures make,
# install and remove it around the checks). Run from the Linux build folder.
#   deb_test.sh make | install | remove
#   deb_test.sh starts    the installed updater, started in a folder of firmware
#                         files and as a file manager starts it on one of them
#                         (from elsewhere, with the file's path), lists that
#                         folder and ends with 0 when closed
#   deb_test.sh desktop   the menu entry, icon, AppStream data and file type
#                         are installed and pass their validators
set -euo pipefail
build=$(pwd)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt_get() { DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -y -qq "$@" >/dev/null; }
app_id=org.zemt.RiroFirmwareUpdater

case "$1" in
make)
    rm -f zemt-riro-firmware-updater_*.deb
    cpack -G DEB >/dev/null
    ls zemt-riro-firmware-updater_*.deb ;;
install)
    apt_get install "$(ls "$build"/zemt-riro-firmware-updater_*.deb)" ;;
remove)
    apt_get remove zemt-riro-firmware-updater ;;
starts)
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    touch "$folder/abcde.zemt" "$folder/riro 1.2.zemt" "$folder/NOTES.txt"
    expected="Firmware v. abcde|Firmware v. riro 1.2"
    failed=0
    for start in "in the folder" "opened from a file manager"; do
        rm -f "$folder/listed" "$folder/listed.selected"
        probe=(env ZEMT_PROBE_OUT="$folder/listed" LD_PRELOAD="$build/package-test/liblist_probe.so"
               QT_QPA_PLATFORM=offscreen timeout 30)
        set +e
        if [ "$start" = "in the folder" ]; then
            chosen="Firmware v. abcde"
            (cd "$folder" && "${probe[@]}" /usr/bin/zemt3Project1 2>/dev/null)
        else
            chosen="Firmware v. riro 1.2"
            (cd / && "${probe[@]}" /usr/bin/zemt3Project1 "$folder/riro 1.2.zemt" 2>/dev/null)
        fi
        status=$?
        set -e
        listed=$(paste -sd '|' "$folder/listed" 2>/dev/null)
        selected=$(cat "$folder/listed.selected" 2>/dev/null)
        if [ "$status" -ne 0 ] || [ "$listed" != "$expected" ] || [ "$selected" != "$chosen" ]; then
            echo "started $start: exit status $status, listed '$listed' with '$selected' selected," \
                 "expected '$expected' with '$chosen'"
            failed=1
        fi
    done
    exit $failed ;;
desktop)
    failed=0
    fail() { echo "$1"; failed=1; }
    for file in /usr/share/doc/zemt-riro-firmware-updater/LICENSE /usr/share/applications/$app_id.desktop \
                /usr/share/metainfo/$app_id.metainfo.xml /usr/share/mime/packages/zemt-riro-firmware.xml \
                /usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/$app_id.png; do
        [ -s "$file" ] || fail "not installed: $file"
    done
    desktop-file-validate /usr/share/applications/$app_id.desktop || fail "desktop-file-validate"
    appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml >/dev/null || fail "appstreamcli validate"
    grep -q 'MimeType=application/x-zemt-firmware;' /usr/share/applications/$app_id.desktop &&
        grep -q '<glob pattern="\*.zemt"/>' /usr/share/mime/packages/zemt-riro-firmware.xml ||
        fail "*.zemt is not the entry's file type"
    mime=$(mktemp -d)
    mkdir -p "$mime/packages" && cp /usr/share/mime/packages/zemt-riro-firmware.xml "$mime/packages/"
    update-mime-database "$mime" >/dev/null 2>&1 && grep -q '^application/x-zemt-firmware:\*\.zemt$' "$mime/globs" ||
        fail "shared-mime-info does not map *.zemt"
    rm -rf "$mime"
    exit $failed ;;
*)
    echo "usage: $0 make|install|remove|starts|desktop" >&2; exit 2 ;;
esac
