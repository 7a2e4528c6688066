#!/bin/sh
# Runs a test that takes this computer's one update claim (an abstract
# socket, whose names are per network namespace) in a network namespace of
# its own, as the user it is, so that such tests run side by side without
# taking one another's claim. Where the system gives a normal user no
# namespace, it runs under a lock that every such test takes, one at a time.
#   own_claim.sh LOCK_FILE PROGRAM [ARGUMENTS...]
lock=$1
shift
if unshare --map-current-user --net true 2>/dev/null; then
    exec unshare --map-current-user --net "$@"
fi
exec flock "$lock" "$@"
