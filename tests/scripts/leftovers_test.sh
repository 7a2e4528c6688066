#!/usr/bin/env bash
# The leftover check fails on a file planted between its two listings, and
# names it; once the file is gone it passes.
set -uo pipefail
check="$(dirname "$0")/leftovers.sh"
watched=$(mktemp -d)
list=$(mktemp)
trap 'rm -rf "$watched" "$list"' EXIT
mkdir "$watched/kept"
export ZEMT_WATCHED="$watched:4"
bash "$check" before "$list" || exit 1
touch "$watched/kept/left by a test"
output=$(bash "$check" after "$list")
status=$?
echo "$output"
failed=0
[ "$status" -eq 1 ] || { echo "a planted file passed (exit $status)"; failed=1; }
grep -qx "$watched/kept/left by a test" <<<"$output" || { echo "the planted file is not named"; failed=1; }
rm "$watched/kept/left by a test"
bash "$check" after "$list" >/dev/null || { echo "nothing left, yet it failed"; failed=1; }
exit $failed
