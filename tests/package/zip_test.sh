#!/usr/bin/env bash
# The Windows zip, as a user unpacks it. Run from the Windows build folder.
#   zip_test.sh make       makes it (a CTest fixture)
#   zip_test.sh contents   every file it must hold, the source tarballs exactly
#                          as fetched, and the licences they come under
#   zip_test.sh dlls       the updater imports only Windows' known DLLs, which
#                          Windows never looks for beside it, and its folder
#                          holds no DLL; avrdude.exe needs no DLL but
#                          libusb-1.0.dll (beside it in avrdude\) and Windows' own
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
    for file in zemt3Project1.exe LICENSE README-windows.txt avrdude/avrdude.exe avrdude/avrdude.conf \
                avrdude/libusb-1.0.dll avrdude/avrdude-COPYING.txt avrdude/libusb-COPYING.txt; do
        [ -s "$unpacked/$file" ] || fail "no $file"
    done
    for tarball in "$build"/third-party/sources/*.orig.tar.*; do
        cmp -s "$tarball" "$unpacked/sources/$(basename "$tarball")" || fail "sources/$(basename "$tarball") differs"
    done
    [ "$(ls "$unpacked/sources" | wc -l)" -eq 2 ] || fail "not two source tarballs"
    grep -q "GNU GENERAL PUBLIC LICENSE" "$unpacked/avrdude/avrdude-COPYING.txt" || fail "avrdude's licence is not the GPL"
    grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$unpacked/avrdude/libusb-COPYING.txt" ||
        fail "libusb's licence is not the LGPL"
    exit $failed ;;
dlls)
    unpacked
    failed=0
    known_dlls='^(kernel32|user32|gdi32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|msvcrt|ws2_32|imm32)\.dll$'
    system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|ole32|msvcrt|setupapi|ws2_32|hid|msimg32|uxtheme)\.dll$'
    imports() { x86_64-w64-mingw32-objdump -p "$unpacked/$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'; }
    for dll in $(imports zemt3Project1.exe); do
        [[ "$dll" =~ $known_dlls ]] || { echo "zemt3Project1.exe imports $dll, which is none of Windows' known DLLs"; failed=1; }
    done
    for dll in "$unpacked"/*.[dD][lL][lL]; do
        [ -e "$dll" ] && { echo "the program's folder holds $(basename "$dll")"; failed=1; }
    done
    for program in avrdude/avrdude.exe avrdude/libusb-1.0.dll; do
        for dll in $(imports "$program"); do
            [ "$dll" = libusb-1.0.dll ] && [ "$program" = avrdude/avrdude.exe ] && continue
            [[ "$dll" =~ $system_dlls ]] || { echo "$program needs $dll"; failed=1; }
        done
    done
    exit $failed ;;
*)
    echo "usage: $0 make|contents|dlls" >&2; exit 2 ;;
esac
