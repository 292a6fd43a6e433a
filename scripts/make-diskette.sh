#!/bin/sh
# Lays out the directory that plays the diskette for `make run` and the tests with the build
# tree's vivora-diskette, the installed command pointed at the build's files: the programs
# (copied) and the tables refreshed every time; the operator's files made only when missing and
# otherwise kept as they are: HDATA (the sample persons at first, then what VITAIN1 added),
# PRINTSTY (codes 0, 0, 0 and one copy at first, then what PRSETUP wrote) and LPT1.PRN (every
# report printed so far).
# Usage: make-diskette.sh BUILD_DIR DISKETTE_DIR
set -e
exec "$1/bin/vivora-diskette" --copy --sample -- "$2"
