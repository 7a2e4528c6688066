#!/usr/bin/env bash
# The core's layers, the platforms and the front ends speak to a person
# through the catalogue (words/) alone:
# outside it, no string literal with a blank in it that ends in a full
# stop, an exclamation or a question mark (comments left out). A sentence
# there fails the test, named with its file and line.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
files=()
for layer in app catalogue command common device firmware ports programmer run settings support update \
    platform/posix platform/win32 qt win32ui; do
    files+=($(ls "$layer"/*.cpp "$layer"/*.h 2>/dev/null))
done
found=$(grep -nH '' "${files[@]}" | sed -E 's|//.*||' | grep -E '"[^"]* [^"]*[.!?]"')
if [ -n "$found" ]; then
    echo "sentences outside the catalogue (put them into words/english.inc):"
    echo "$found"
    exit 1
fi
# And the check finds one where there is one.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'const char* kLine = "The updater says this.";\n' > "$probe/line.cpp"
grep -qE '"[^"]* [^"]*[.!?]"' "$probe/line.cpp" || { echo "the scan misses a sentence"; exit 1; }
