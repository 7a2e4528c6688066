#!/bin/sh
# Runs a Windows test program under Wine: every Windows test, and ctest's
# listing of each program's tests. ctest lists them before a test preset's
# environment applies, so where the caller set no Wine prefix or temporary
# folder, the build's own are taken, never ~/.wine or /tmp. Wine always gets
# a UTF-8 locale: the tests' folder names need one, and su or a minimal
# system may set none. ZEMT_TEST_LOCALE names another (de_DE.UTF-8), which
# Wine takes for the user's UI language whether or not it is installed.
#   wine_test_run.sh BUILD_FOLDER PROGRAM [ARGUMENTS...]
set -eu
build=$1
shift
: "${WINEPREFIX:=$build/wine-prefix}"
: "${TMPDIR:=$build/tmp}"
LC_ALL=${ZEMT_TEST_LOCALE:-C.UTF-8}
export WINEPREFIX TMPDIR LC_ALL
exec "$(dirname "$0")/../../scripts/wine-run" "$@"
