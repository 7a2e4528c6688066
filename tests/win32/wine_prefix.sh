#!/bin/sh
# The Wine prefix the Windows tests run in, $WINEPREFIX, which the test
# presets put in the build folder.
#   wine_prefix.sh make [DPI]   makes it (at DPI dots per inch, 96 unless given)
#   wine_prefix.sh remove       ends its Wine server and removes it
set -eu
case "${WINEPREFIX:-}" in
    */wine-prefix*) ;;
    *) echo "WINEPREFIX must name a wine-prefix folder of the build, not '${WINEPREFIX:-}'" >&2; exit 1 ;;
esac
. "$(dirname "$0")/../../scripts/wine-env"
case "$1" in
    make) make_wine_prefix "${2:-}" ;;
    remove)
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX" ;;
esac
