#!/usr/bin/env bash
# The format check fails on a file that clang-format would change, and
# names it; it passes on the same code as clang-format writes it; and
# --fix makes the unformatted file pass.
set -uo pipefail
check="$(dirname "$0")/../../scripts/check-format"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf 'int  main( ) {return 0;}\n' > "$folder/unformatted.cpp"
printf 'int main() { return 0; }\n' > "$folder/formatted.cpp"
failed=0
output=$("$check" "$folder/unformatted.cpp" 2>&1) && { echo "an unformatted file passed"; failed=1; }
grep -q "unformatted.cpp" <<<"$output" || { echo "the unformatted file is not named: $output"; failed=1; }
"$check" "$folder/formatted.cpp" >/dev/null 2>&1 || { echo "a formatted file failed"; failed=1; }
"$check" --fix "$folder/unformatted.cpp" >/dev/null 2>&1 || { echo "--fix failed"; failed=1; }
cmp -s "$folder/unformatted.cpp" "$folder/formatted.cpp" || { echo "--fix did not format the file"; failed=1; }
exit $failed
