#!/usr/bin/env bash
# The translators' files are current: the template is what the catalogue
# makes of itself now (scripts/make-pot writes it), and each language's PO
# file is whole: every entry translated, none fuzzy, none left over from
# older English, and valid for msgfmt.
#   translations_test.sh MAKE_POT
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
make_pot=$1
status=0
if ! diff -u "$repo/words/po/zemt.pot" <("$make_pot") >&2; then
    echo "words/po/zemt.pot is not current: run scripts/make-pot" >&2
    status=1
fi
messages=$(grep -c '^msgctxt ' "$repo/words/po/zemt.pot")
for po in "$repo"/words/po/*.po; do
    report=$(msgfmt --check --statistics --output-file=/dev/null "$po" 2>&1) || { echo "$po: $report" >&2; status=1; continue; }
    if [ "$report" != "$messages translated messages." ]; then
        echo "$po: $report (the template has $messages)" >&2
        status=1
    fi
    if grep -q '^#~' "$po"; then
        echo "$po holds obsolete entries (#~): remove them" >&2
        status=1
    fi
done
# And the check finds a PO file that lacks an entry.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
sed '/^msgctxt "Done"$/,/^$/d' "$repo/words/po/de.po" > "$probe/de.po"
report=$(msgfmt --statistics --output-file=/dev/null "$probe/de.po" 2>&1)
[ "$report" != "$messages translated messages." ] || { echo "the check misses a lacking entry" >&2; status=1; }
exit $status
