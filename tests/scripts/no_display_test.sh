#!/usr/bin/env bash
# The updater started with no display (a console, ssh without X): one line
# on standard error that says it needs a desktop session, exit status 1,
# and no abort.
#   no_display_test.sh UPDATER
set -uo pipefail
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>"$errors" >/dev/null
status=$?
cat "$errors"
failed=0
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; failed=1; }
[ "$(wc -l < "$errors")" -eq 1 ] || { echo "not one line on standard error"; failed=1; }
grep -q "needs a desktop session" "$errors" || { echo "no word of the desktop session"; failed=1; }
exit $failed
