#!/usr/bin/env bash
# The Debian package, checked without changing the machine: unpacked into a
# throwaway root in the build folder (CTest fixtures make and unpack it), its
# dependencies resolved by apt-get in a simulation only. Run from the Linux
# build folder.
#   deb_test.sh make | unpack | clean
#   deb_test.sh installable  apt-get would install it, avrdude and all
#   deb_test.sh lintian      lintian --pedantic finds nothing but the override
#   deb_test.sh starts       the packaged updater, started in a folder of firmware
#                            files and as a file manager starts it on one of them
#                            (from elsewhere, with the file's path), lists that
#                            folder with the right file chosen and ends with 0
#                            when closed
#   deb_test.sh desktop      the menu entry, icons, AppStream data, file type and
#                            documents are there and pass their validators
#   deb_test.sh readme       the README's part for owners holds true of this
#                            package: its commands, files and quoted lines
set -euo pipefail
build=$(pwd)
root="$build/package-root"
app_id=org.zemt.RiroFirmwareUpdater
deb() { ls "$build"/zemt-riro-firmware-updater_*.deb; }
source=$(cd "$(dirname "$0")/../.." && pwd)

case "$1" in
make)
    rm -f zemt-riro-firmware-updater_*.deb
    cpack -G DEB >/dev/null
    ls zemt-riro-firmware-updater_*.deb ;;
unpack)
    rm -rf "$root"
    dpkg-deb -x "$(deb)" "$root" ;;
clean)
    rm -rf "$root" ;;
installable)
    apt-get install --simulate -qq "$(deb)" >/dev/null ;;
lintian)
    # Errors, warnings and everything pedantic: none, the override excepted.
    # Lintian leaves its ELF cache in the temporary folder: one of its own.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    found=$(TMPDIR="$scratch" lintian --pedantic -I -E --show-overrides "$(deb)" 2>/dev/null | grep -vE '^(O|N): ' ||
        true)
    [ -z "$found" ] || { echo "$found"; exit 1; } ;;
readme)
    version=$(basename "$(deb)" | cut -d_ -f2)
    python3 "$source/tests/package/readme_check.py" "$source/README.md" "$source/words/english.inc" "$(deb)" "$root" \
        "$version" "$source" ;;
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
            (cd "$folder" && "${probe[@]}" "$root/usr/bin/zemt3Project1" 2>/dev/null)
        else
            chosen="Firmware v. riro 1.2"
            (cd / && "${probe[@]}" "$root/usr/bin/zemt3Project1" "$folder/riro 1.2.zemt" 2>/dev/null)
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
    share="$root/usr/share"
    for file in doc/zemt-riro-firmware-updater/{copyright,changelog.gz,README.md} man/man1/zemt3Project1.1.gz \
                applications/$app_id.desktop metainfo/$app_id.metainfo.xml mime/packages/zemt-riro-firmware.xml \
                icons/hicolor/{16x16,32x32,48x48,256x256}/{apps/$app_id,mimetypes/application-x-zemt-firmware}.png; do
        [ -s "$share/$file" ] || fail "not in the package: /usr/share/$file"
    done
    desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate"
    grep -q '^Exec=zemt3Project1 %f$' "$share/applications/$app_id.desktop" || fail "the entry does not pass the file"
    # AppStream: no error and no warning, at the pedantic level too.
    appstream=$(appstreamcli validate --pedantic --no-net "$share/metainfo/$app_id.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate: $appstream"
    ! grep -qE '^(E|W):' <<<"$appstream" || fail "appstreamcli validate: $appstream"
    grep -q 'MimeType=application/x-zemt-firmware;' "$share/applications/$app_id.desktop" &&
        grep -q '<glob pattern="\*.zemt"/>' "$share/mime/packages/zemt-riro-firmware.xml" ||
        fail "*.zemt is not the entry's file type"
    mime=$(mktemp -d)
    mkdir -p "$mime/packages" && cp "$share/mime/packages/zemt-riro-firmware.xml" "$mime/packages/"
    update-mime-database "$mime" >/dev/null 2>&1 && grep -q '^application/x-zemt-firmware:\*\.zemt$' "$mime/globs" &&
        grep -q '^application/x-zemt-firmware:application-x-zemt-firmware$' "$mime/icons" ||
        fail "shared-mime-info does not map *.zemt to its own icon"
    rm -rf "$mime"
    exit $failed ;;
*)
    echo "usage: $0 make|unpack|clean|installable|lintian|starts|desktop|readme" >&2; exit 2 ;;
esac
