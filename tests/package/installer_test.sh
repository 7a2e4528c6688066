#!/usr/bin/env bash
# The Windows installer, as a user runs it, under Wine in a Wine prefix of
# its own ($WINEPREFIX). Run from the Windows build folder, in this order:
#   installer_test.sh make       makes it (a CTest fixture)
#   installer_test.sh install    installs it silently (/S): every file, the
#                                Start-menu entry, the file type and the
#                                uninstaller's entry, all for this user
#   installer_test.sh opens      a .zemt file opened through its file type
#                                starts the updater on that file's folder,
#                                with that file chosen
#   installer_test.sh upgrade    an install over the one before
#   installer_test.sh uninstall  the uninstaller (/S) leaves none of the
#                                installer's files and keys, and leaves the
#                                support logs and the user's own files
set -euo pipefail
build=$(pwd)
. "$(dirname "$0")/../../scripts/wine-env"

setup=$(ls "$build"/zemt-riro-firmware-updater-*-windows-setup.exe 2>/dev/null || true)
product="ZEMT Riro Firmware Updater"
uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
classes="HKCU\\Software\\Classes"
progid=ZEMT.RiroFirmware
files=(zemt3Project1.exe LICENSE README-windows.txt Uninstall.exe avrdude/avrdude.exe avrdude/avrdude.conf
       avrdude/libusb-1.0.dll avrdude/avrdude-COPYING.txt avrdude/libusb-COPYING.txt)

failed=0
fail() { echo "$1"; failed=1; }
# A folder of Windows' (an environment variable's) as a Unix path. Wine
# answers nothing now and then while the server of the test before still
# shuts down: asked again after waiting for it, and never taken as "/".
folder() {
    local path=""
    for _ in 1 2 3 4 5; do
        path=$(winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null) || path=""
        [ -n "$path" ] && break
        wineserver -w
        sleep 1
    done
    [ -n "$path" ] || { echo "Wine did not name the folder %$1%" >&2; exit 1; }
    echo "${path%/}/"
}
# A registry value; the key's default value when no name is given.
value() {
    if [ -n "${2:-}" ]; then
        wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
    else
        wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'
    fi
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# A folder that Wine did not name ends the test before any path is built on it.
installed() {
    local base
    base=$(folder LOCALAPPDATA) || exit 1
    echo "${base}Programs/$product"
}
shortcut() {
    local base
    base=$(folder APPDATA) || exit 1
    echo "${base}Microsoft/Windows/Start Menu/Programs/$product.lnk"
}
run_installer() {
    wine "$setup" /S
    wineserver -w
}

# What a fresh install must have put in place.
check_installed() {
    local dir
    dir=$(installed)
    for file in "${files[@]}"; do [ -s "$dir/$file" ] || fail "no $file in $dir"; done
    [ "$(ls "$dir/sources"/*.orig.tar.* 2>/dev/null | wc -l)" -eq 2 ] || fail "not two source tarballs in $dir/sources"
    [ -s "$(shortcut)" ] || fail "no Start-menu entry $(shortcut)"
    local windows_dir
    windows_dir=$(value "$uninstall_key" InstallLocation)
    local unix_dir
    unix_dir=$(winepath -u "$windows_dir" 2>/dev/null)
    [ "${unix_dir%/}" = "$dir" ] || fail "the uninstaller's entry names '$windows_dir'"
    local program="\"$windows_dir\\zemt3Project1.exe\""
    [ "$(value "$classes\\.zemt")" = "$progid" ] || fail ".zemt is not $progid"
    [ "$(value "$classes\\$progid\\shell\\open\\command")" = "$program \"%1\"" ] \
        || fail "open runs '$(value "$classes\\$progid\\shell\\open\\command")'"
    [ "$(value "$classes\\$progid\\DefaultIcon")" = "$program,0" ] || fail "the file type's icon is not the program's"
    [ "$(value "$uninstall_key" DisplayName)" = "$product" ] || fail "no DisplayName"
    [ "$(value "$uninstall_key" Publisher)" = ZEMT ] || fail "no Publisher"
    [ "$(value "$uninstall_key" DisplayIcon)" = "$program,0" ] || fail "no DisplayIcon"
    [ -n "$(value "$uninstall_key" DisplayVersion)" ] || fail "no DisplayVersion"
    [ "$(value "$uninstall_key" QuietUninstallString)" = "\"$windows_dir\\Uninstall.exe\" /S" ] \
        || fail "QuietUninstallString is '$(value "$uninstall_key" QuietUninstallString)'"
}

case "$1" in
make)
    rm -f zemt-riro-firmware-updater-*-windows-setup.exe
    cpack -G NSIS >/dev/null
    ls zemt-riro-firmware-updater-*-windows-setup.exe ;;
install)
    [ -n "$setup" ] || { echo "no installer in $build"; exit 1; }
    key_exists "$uninstall_key" && { echo "installed before the install"; exit 1; }
    run_installer
    check_installed
    exit $failed ;;
opens)
    # Wine's shell reads file types from HKLM\Software\Classes only, where
    # Windows merges in the user's HKCU\Software\Classes: the user's keys are
    # copied there as Windows would show them, and the shell opens the file.
    for key in .zemt $progid; do
        wine reg copy "$classes\\$key" "HKLM\\Software\\Classes\\$key" /s /f >/dev/null
    done
    firmware="$WINEPREFIX/drive_c/firmware folder"
    mkdir -p "$firmware"
    printf ':020000000C94CE\n:00000001FF\n' > "$firmware/a.zemt"
    cp "$firmware/a.zemt" "$firmware/zz top.zemt"
    wine start 'C:\firmware folder\zz top.zemt'
    answer=$(wine "$build/tests/window_probe.exe" | tr -d '\r')
    wineserver -w
    for key in .zemt $progid; do wine reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null; done
    echo "$answer"
    [ "$answer" = $'chosen: zz top\nentry: 2 of 2' ] || fail "the updater did not choose the opened file" 
    exit $failed ;;
upgrade)
    dir=$(installed)
    echo "a user's own file" > "$dir/mine.zemt"
    run_installer
    check_installed
    [ -s "$dir/mine.zemt" ] || fail "the install over the one before took the user's file"
    [ "$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -c "$product")" -eq 1 ] \
        || fail "not one uninstaller's entry"
    exit $failed ;;
uninstall)
    dir=$(installed)
    logs=$(folder LOCALAPPDATA)
    logs="$logs$product"
    mkdir -p "$logs"
    echo "a run's record" > "$logs/run-20261217-120000-000Z-01.log"
    uninstaller="$(value "$uninstall_key" InstallLocation)\\Uninstall.exe"
    wine "$uninstaller" /S
    wineserver -w
    for file in "${files[@]}"; do [ ! -e "$dir/$file" ] || fail "$file left in $dir"; done
    [ ! -e "$dir/sources" ] || fail "sources left in $dir"
    [ ! -e "$dir/avrdude" ] || fail "the avrdude folder is left in $dir"
    [ ! -e "$(shortcut)" ] || fail "the Start-menu entry is left"
    for key in "$uninstall_key" "$classes\\.zemt" "$classes\\$progid"; do
        key_exists "$key" && fail "$key is left"
    done
    [ -s "$dir/mine.zemt" ] || fail "the user's own file went with the uninstall"
    [ -s "$logs/run-20261217-120000-000Z-01.log" ] || fail "the support logs went with the uninstall"
    exit $failed ;;
*)
    echo "usage: $0 make|install|opens|upgrade|uninstall" >&2; exit 2 ;;
esac
