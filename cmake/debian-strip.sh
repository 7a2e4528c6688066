#!/bin/sh
# Strips a program for the Debian package as Debian's own packaging does:
# the symbols and the compiler's notes and comments.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
