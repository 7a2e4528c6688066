#!/bin/sh
# Runs a Windows test program under Wine: every Windows test, and ctest's
# listing of each program's tests. ctest lists them before a test preset's
# environment applies, so where the caller set no Wine prefix or temporary
# folder, the build's own are taken, never ~/.wine or /tmp. Wine always gets
# a UTF-8 locale: the tests' folder names need one, and su or a minimal
# system may set none. ZEMT_TEST_LOCALE names another (de_DE.UTF-8), which
# Wine takes for the user's UI language whether or not it is installed.
# The program's output goes through files: a process Wine starts for it
# (its desktop, its services) inherits what the program writes to, and
# would hold CTest's pipe open for as long as the prefix's server runs.
#   wine_test_run.sh BUILD_FOLDER PROGRAM [ARGUMENTS...]
set -eu
build=$1
shift
: "${WINEPREFIX:=$build/wine-prefix}"
: "${TMPDIR:=$build/tmp}"
LC_ALL=${ZEMT_TEST_LOCALE:-C.UTF-8}
export WINEPREFIX TMPDIR LC_ALL
mkdir -p "$TMPDIR"
out=$(mktemp "$TMPDIR/wine-output.XXXXXX")
err=$(mktemp "$TMPDIR/wine-errors.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
status=0
"$(dirname "$0")/../../scripts/wine-run" "$@" <"/dev/null" >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit $status
