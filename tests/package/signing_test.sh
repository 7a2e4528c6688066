#!/usr/bin/env bash
# The zip and the installer signed with a throwaway code-signing
# certificate made here: every program in them passes osslsigncode's
# verify against it, and the signed installer installs a signed updater,
# uninstaller and avrdude, which start under Wine. Run from the Windows
# build folder; everything goes into a folder of its own, removed after.
set -euo pipefail
build=$(pwd)
. "$(dirname "$0")/../../scripts/wine-env"
work=$(mktemp -d "$build/signing-test.XXXXXX")
export WINEPREFIX="$work/wine-prefix"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() { echo "$1"; failed=1; }

# The certificate: RSA, valid for two days, for code signing only.
printf 'throwaway password\n' > "$work/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=ZEMT Riro test signer" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,codeSigning" \
    -keyout "$work/key.pem" -out "$work/certificate.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/certificate.pem" -out "$work/signer.p12" \
    -passout file:"$work/password"
signing=(-D CPACK_ZEMT_SIGNING_PKCS12="$work/signer.p12" -D CPACK_ZEMT_SIGNING_PASSWORD_FILE="$work/password")
verify() {  # verify FILE: signed by the throwaway certificate, with SHA-256
    local report
    if ! report=$(osslsigncode verify -CAfile "$work/certificate.pem" -in "$1" 2>&1); then
        fail "$(basename "$1") does not verify: $(echo "$report" | tail -3)"
    elif ! grep -qi "sha256" <<<"$report"; then
        fail "$(basename "$1") is not signed with SHA-256"
    fi
}

cpack -G ZIP -B "$work/zip" "${signing[@]}" >/dev/null
mkdir "$work/unzipped"
unzip -q "$work"/zip/zemt-riro-firmware-updater-*-windows.zip -d "$work/unzipped"
for program in zemt3Project1.exe avrdude/avrdude.exe; do verify "$work/unzipped/$program"; done

cpack -G NSIS -B "$work/installer" "${signing[@]}" >/dev/null
setup=$(ls "$work"/installer/zemt-riro-firmware-updater-*-windows-setup.exe)
verify "$setup"
make_wine_prefix
wine "$setup" /S
wineserver -w
installed="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")/Programs/ZEMT Riro Firmware Updater"
for program in zemt3Project1.exe Uninstall.exe avrdude/avrdude.exe; do
    [ -s "$installed/$program" ] && verify "$installed/$program" || fail "no $program installed"
done
# The installed updater starts, and lists a firmware folder.
firmware="$WINEPREFIX/drive_c/firmware"
mkdir -p "$firmware"
printf ':020000000C94CE\n:00000001FF\n' > "$firmware/a.zemt"
(cd "$firmware" && wine "$installed/zemt3Project1.exe" >/dev/null 2>&1 &)
answer=$(wine "$build/tests/window_probe.exe" | tr -d '\r')
wineserver -w
[ "$answer" = $'chosen: a\nentry: 1 of 1' ] || fail "the signed updater did not start as it should: $answer"
exit $failed
