#!/bin/sh
# The Wine prefix the Windows tests run in, $WINEPREFIX, which the test
# presets put in the build folder.
#   wine_prefix.sh make [DPI]   makes it (at DPI dots per inch, 96 unless given)
#   wine_prefix.sh serve [DPI]  makes it, and starts its Wine server and
#                               Wine's own services, to stay until the remove,
#                               for tests that run side by side in it
#   wine_prefix.sh remove       ends its Wine server and removes it
# Wine starts its services (services.exe, winedevice.exe ...) with the first
# program of a server, and they inherit that program's output: started by a
# test beside others that keep the server up, they would hold the test's
# output open, and CTest would wait for it to the time-out. So the server
# and its services start here, on nothing, and stay.
set -eu
case "${WINEPREFIX:-}" in
    */wine-prefix*) ;;
    *) echo "WINEPREFIX must name a wine-prefix folder of the build, not '${WINEPREFIX:-}'" >&2; exit 1 ;;
esac
. "$(dirname "$0")/../../scripts/wine-env"
case "$1" in
    make) make_wine_prefix "${2:-}" ;;
    serve)
        wineserver -k 2>/dev/null || true  # a server of an earlier make would never end for it
        make_wine_prefix "${2:-}"
        wineserver -p </dev/null >/dev/null 2>&1
        wine cmd /c exit </dev/null >/dev/null 2>&1 ;;
    remove)
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX" ;;
esac
