#!/usr/bin/env bash
# What the tests leave outside their build folders: the user's home and the
# temporary folder, listed before a workflow's tests and compared after them.
#   leftovers.sh before LIST   lists them into LIST
#   leftovers.sh after LIST    fails, naming each, on what is new since
#   leftovers.sh around LIST COMMAND...
#                              lists them, runs the command, and fails if it
#                              failed or left anything
# Watched: the home to a depth of four (where Wine's menus and a program's
# caches and logs go), and the temporary folder's own entries, where a test
# makes its folders; what other programs do inside their folders there is
# theirs. ZEMT_WATCHED may name others instead, as FOLDER:DEPTH parted by
# blanks. The repository's own tree, which holds the build folders, is
# never listed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
read -r -a watched <<<"${ZEMT_WATCHED:-$HOME:4 ${TMPDIR:-/tmp}:1}"
listing() {
    for entry in "${watched[@]}"; do
        local folder=${entry%:*} depth=${entry##*:}
        [ -d "$folder" ] || continue
        find "$folder" -xdev -mindepth 1 -maxdepth "$depth" -path "$repo" -prune -o -print 2>/dev/null || true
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
    echo "The tests left nothing behind in ${watched[*]%:*}." ;;
around)
    list=$2
    shift 2
    "$0" before "$list"
    "$@"
    exec "$0" after "$list" ;;
*)
    echo "usage: $0 before|after LIST, or $0 around LIST COMMAND..." >&2; exit 2 ;;
esac
