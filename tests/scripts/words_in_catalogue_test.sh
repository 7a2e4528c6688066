#!/usr/bin/env bash
# The layers that speak to a person through the catalogue (words/) hold no
# sentence of their own: no string literal with a blank in it that ends in
# a full stop, an exclamation or a question mark. A sentence there fails
# the test, named with its file and line.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
files=()
for layer in app programmer run update; do files+=("$layer"/*.cpp "$layer"/*.h); done
found=$(grep -nE '"[^"]* [^"]*[.!?]"' "${files[@]}" | grep -vE '^[^:]+:[0-9]+: *//')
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
