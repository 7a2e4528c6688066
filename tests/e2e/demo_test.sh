#!/usr/bin/env bash
# A demo touches nothing real: a user's own support folder, with a run log
# and a copy of a device's settings in it, is as it was after 21 demo clicks
# (the support folder keeps only the newest 20 of each), each with Debian's
# avrdude and the emulated USBasp in the environment scripts/demo-env gives;
# the demo's own folder holds the logs, and remove_demos takes it away.
#   demo_test.sh UPDATER_CLICKED USBASP_BIN_DIR MAKE_FIRMWARE
set -euo pipefail
updater=$1 usbasp_bin=$2 make_firmware=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
fail() { echo "$1"; failed=1; }

# The user's own support folder, by the XDG rules (no XDG_STATE_HOME set).
export HOME="$work/home"
unset XDG_STATE_HOME
real="$HOME/.local/state/zemt-riro-firmware-updater"
mkdir -p "$real"
echo "a real device's run" > "$real/run-20260101-120000-000Z-00.log"
echo ":0100000001FE" > "$real/settings-20260101-120000-000Z-00.hex"
before=$(cd "$real" && ls -l --time-style=+%s && cat ./*)

TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
. "$repo/scripts/demo-env"
demo=$(mktemp -d "$demo_parent/zemt-demo.XXXXXX")
demo_environment "$demo"
export ZEMT_USBASP_PAGE_DELAY_MS=0 ZEMT_USBASP_EEPROM_BYTE_MS=0  # no need of a real USBasp's pace here
"$make_firmware" "$demo/abcde.zemt" 20480 1
# The emulated device holds settings: each update keeps a copy of them.
{ printf 'ZR-00042'; head -c 4088 /dev/zero | tr '\0' '\377'; } > "$demo/emulated-eeprom.bin"

for click in $(seq 21); do
    (cd "$demo" && QT_QPA_PLATFORM=offscreen PATH="$usbasp_bin:$PATH" "$updater" >/dev/null 2>&1) ||
        fail "demo click $click: the updater failed"
done

after=$(cd "$real" && ls -l --time-style=+%s && cat ./*)
[ "$before" = "$after" ] || fail "the real support folder changed: $after"
logs=$(find "$demo/state/zemt-riro-firmware-updater" -name 'run-*.log' | wc -l)
copies=$(find "$demo/state/zemt-riro-firmware-updater" -name 'settings-*.hex' | wc -l)
[ "$logs" -eq 20 ] || fail "the demo's own folder holds $logs run logs, not the newest 20"
[ "$copies" -eq 20 ] || fail "the demo's own folder holds $copies copies of the settings, not the newest 20"
grep -q "flash verified" "$demo"/state/zemt-riro-firmware-updater/run-*.log || fail "no demo update flashed"

remove_demos
[ ! -e "$demo" ] || fail "remove_demos left $demo"
[ -e "$real/settings-20260101-120000-000Z-00.hex" ] || fail "remove_demos took the real copy"
exit $failed
