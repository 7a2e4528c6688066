#!/usr/bin/env bash
# What the tests leave outside their build folders: the user's home and the
# temporary folder, listed before a workflow's tests and compared after them.
#   leftovers.sh before LIST   lists them into LIST
#   leftovers.sh after LIST    fails, naming each, on what is new since
# The folders watched are $HOME and ${TMPDIR:-/tmp}, or those ZEMT_WATCHED
# names (parted by blanks), to a depth of four; the repository's own tree,
# which holds the build folders, is never listed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
read -r -a watched <<<"${ZEMT_WATCHED:-$HOME ${TMPDIR:-/tmp}}"
listing() {
    for folder in "${watched[@]}"; do
        [ -d "$folder" ] || continue
        find "$folder" -xdev -mindepth 1 -maxdepth 4 -path "$repo" -prune -o -print 2>/dev/null || true
    done | LC_ALL=C sort -u
}
case "${1:-}" in
before)
    listing > "$2" ;;
after)
    [ -f "$2" ] || { echo "no listing from before the tests in $2"; exit 1; }
    new=$(LC_ALL=C comm -13 "$2" <(listing))
    if [ -n "$new" ]; then
        echo "The tests left these behind, outside their build folders:"
        echo "$new"
        exit 1
    fi
    echo "The tests left nothing behind in ${watched[*]}." ;;
*)
    echo "usage: $0 before|after LIST" >&2; exit 2 ;;
esac
