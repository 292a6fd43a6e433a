#!/bin/sh
# Lays out the directory that plays the diskette: the programs, the table files and SMOKE
# compiled from data/, the sample HDATA, and PRINTSTY (codes 0, 0, 0 and one copy).
# Usage: make-diskette.sh BUILD_DIR DISKETTE_DIR
set -e
build="$1"
disk="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$disk"
cp "$build"/bin/*.EXE "$disk"/
"$build/bin/mktables" "$root/data" "$disk"
cp "$root/data/HDATA" "$disk/HDATA"
# The print-style record: codes 0, 0, 0 and one copy.
"$build/bin/mkprintsty" 0 0 0 1 "$disk/PRINTSTY"
rm -f "$disk/LPT1.PRN"
