#!/usr/bin/env bash
# The Windows zip, as a user unpacks it. Run from the Windows build folder.
#   zip_test.sh make       makes it (a CTest fixture)
#   zip_test.sh contents   every file it must hold, the source tarballs exactly
#                          as fetched, and the licences they come under
#   zip_test.sh dlls       its programs need no DLL but libusb-1.0.dll (for
#                          avrdude.exe) and Windows' own
set -euo pipefail
build=$(pwd)

unpacked() {
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    unzip -q "$(ls "$build"/zemt-riro-firmware-updater-*-windows.zip)" -d "$unpacked"
}

case "$1" in
make)
    rm -f zemt-riro-firmware-updater-*-windows.zip
    cpack -G ZIP >/dev/null
    ls zemt-riro-firmware-updater-*-windows.zip ;;
contents)
    unpacked
    failed=0
    fail() { echo "$1"; failed=1; }
    for file in zemt3Project1.exe avrdude.exe avrdude.conf libusb-1.0.dll LICENSE avrdude-COPYING.txt \
                libusb-COPYING.txt README-windows.txt; do
        [ -s "$unpacked/$file" ] || fail "no $file"
    done
    for tarball in "$build"/third-party/sources/*.orig.tar.*; do
        cmp -s "$tarball" "$unpacked/sources/$(basename "$tarball")" || fail "sources/$(basename "$tarball") differs"
    done
    [ "$(ls "$unpacked/sources" | wc -l)" -eq 2 ] || fail "not two source tarballs"
    grep -q "GNU GENERAL PUBLIC LICENSE" "$unpacked/avrdude-COPYING.txt" || fail "avrdude's licence is not the GPL"
    grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$unpacked/libusb-COPYING.txt" || fail "libusb's licence is not the LGPL"
    exit $failed ;;
dlls)
    unpacked
    failed=0
    system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|ole32|msvcrt|setupapi|ws2_32|hid|msimg32|uxtheme)\.dll$'
    for program in zemt3Project1.exe avrdude.exe libusb-1.0.dll; do
        for dll in $(x86_64-w64-mingw32-objdump -p "$unpacked/$program" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'); do
            [ "$dll" = libusb-1.0.dll ] && [ "$program" = avrdude.exe ] && continue
            [[ "$dll" =~ $system_dlls ]] || { echo "$program needs $dll"; failed=1; }
        done
    done
    exit $failed ;;
*)
    echo "usage: $0 make|contents|dlls" >&2; exit 2 ;;
esac
