#!/usr/bin/env bash
# scripts/install-deps as a user who is not root and has no sudo, in a
# throwaway PATH that holds no sudo and a dpkg-query that knows no package:
# it installs nothing, names the one command root must run, and fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in bash env id grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\ntouch "%s/apt-get-ran"\n' "$work" > "$work/bin/apt-get"
chmod -R a+rX "$work" && chmod a+x "$work/bin/dpkg-query" "$work/bin/apt-get" && chmod a+w "$work"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
status=0
output=$("${as_user[@]}" env -i PATH="$work/bin" HOME=/nonexistent bash "$repo/scripts/install-deps" 2>&1) || status=$?
echo "$output"
failed=0
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; failed=1; }
grep -q "there is no sudo here. As root, run:" <<<"$output" || { echo "no word of root"; failed=1; }
grep -q "^  apt-get update && apt-get install -y --no-install-recommends cmake ninja-build .* avrdude$" <<<"$output" ||
    { echo "no command for root"; failed=1; }
[ ! -e "$work/apt-get-ran" ] || { echo "apt-get ran"; failed=1; }
exit $failed
