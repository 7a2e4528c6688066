#!/usr/bin/env bash
# The leftover check fails on a file planted between its two listings, and
# names it; once the file is gone it passes. Around a command, it fails on
# what the command leaves and on the command's failure.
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
# Around a command: a file it leaves fails, and so does the command's own failure.
bash "$check" around "$list" touch "$watched/kept/left by a command" >/dev/null &&
    { echo "a file left by a command passed"; failed=1; }
rm -f "$watched/kept/left by a command"
bash "$check" around "$list" false >/dev/null && { echo "a failed command passed"; failed=1; }
bash "$check" around "$list" true >/dev/null || { echo "a clean command failed"; failed=1; }
exit $failed
