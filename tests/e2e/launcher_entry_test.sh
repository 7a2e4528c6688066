#!/usr/bin/env bash
# What the dock is told during whole updates with Debian's avrdude and the
# emulated USBasp: run on a private session bus (dbus-run-session), which
# dbus-monitor listens to.
#   launcher_entry_test.sh UPDATER_CLICKED USBASP_BIN_DIR MAKE_FIRMWARE
# A good update: the progress starts at 0, reaches 1 and is cleared after
# "Done!". A programmer pulled out mid-write: urgent at the end.
set -euo pipefail
updater=$1 usbasp_bin=$2 make_firmware=$3
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "no session bus: run under dbus-run-session"; exit 1; }
work=$(mktemp -d)
monitor_pid=
trap '[ -z "$monitor_pid" ] || kill "$monitor_pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen PATH="$usbasp_bin:$PATH" ZEMT_USBASP_FLASH="$work/flash.bin"
export ZEMT_USBASP_PAGE_DELAY_MS=5 XDG_STATE_HOME="$work/state"
"$make_firmware" "$work/abcde.zemt" 20480 1

# One line per LauncherEntry signal: "uri progress=P visible=V urgent=U",
# with the properties the signal left out shown as "-".
signals() {
    awk '
        function flush() { if (uri != "") print uri, "progress=" p, "visible=" v, "urgent=" u; uri = "" }
        /^signal / { flush(); inside = /member=Update/; p = v = u = "-"; next }
        !inside { next }
        /^   string "/ && uri == "" { uri = $2; gsub(/"/, "", uri); next }
        /string "progress"/ { key = "p"; next }
        /string "progress-visible"/ { key = "v"; next }
        /string "urgent"/ { key = "u"; next }
        /variant/ { if (key == "p") p = $NF; else if (key == "v") v = $NF; else if (key == "u") u = $NF; key = "" }
        END { flush() }' "$1"
}

# Each run: the updater clicked once, on a bus that the monitor listens to.
run() {
    local log=$work/$1.log
    dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" > "$log" 2>&1 &
    monitor_pid=$!
    sleep 1  # its match rule in place before the updater sends
    (cd "$work" && ZEMT_USBASP_FAULT="${2:-}" "$updater" >/dev/null 2>&1)
    sleep 1
    kill "$monitor_pid"
    wait "$monitor_pid" 2>/dev/null || true
    monitor_pid=
    signals "$log" > "$work/$1.signals"
}

failed=0
fail() { echo "$1"; failed=1; }
uri=application://org.zemt.RiroFirmwareUpdater.desktop

run done
echo "A good update:"; sed -n '1p;$p' "$work/done.signals"
[ "$(wc -l < "$work/done.signals")" -gt 10 ] || fail "the good update sent $(wc -l < "$work/done.signals") signals"
grep -qv "^$uri " "$work/done.signals" && fail "a signal for another entry than $uri"
[ "$(head -1 "$work/done.signals")" = "$uri progress=0 visible=true urgent=false" ] || fail "the run did not start at 0"
grep -q "progress=1 visible=true" "$work/done.signals" || fail "the progress never reached 1"
grep -q "progress=0.5 visible=true" "$work/done.signals" || fail "the progress never stood halfway"
[ "$(tail -1 "$work/done.signals")" = "$uri progress=- visible=false urgent=false" ] || fail "not cleared after Done!"
[ "$(od -An -tx1 "$work/flash.bin" | head -1 | tr -d ' ')" != ffffffffffffffffffffffffffffffff ] \
    || fail "nothing was flashed"

run pulled-out unplug-write:30
echo "A programmer pulled out mid-write:"; sed -n '1p;$p' "$work/pulled-out.signals"
[ "$(head -1 "$work/pulled-out.signals")" = "$uri progress=0 visible=true urgent=false" ] \
    || fail "the failing run did not start at 0"
tail -1 "$work/pulled-out.signals" | grep -q "visible=false urgent=true$" || fail "no urgent after the failure"
grep -q "urgent=true" <(head -n -1 "$work/pulled-out.signals") && fail "urgent before the failure"
exit $failed
