#!/bin/sh
# Lays out the directory that plays the diskette: the programs and the table files and SMOKE
# compiled from data/ are refreshed every time; the operator's files are made only when missing
# and otherwise kept as they are: HDATA (the sample persons at first, then what VITAIN1 added),
# PRINTSTY (codes 0, 0, 0 and one copy at first, then what PRSETUP wrote) and LPT1.PRN (every
# report printed so far).
# Usage: make-diskette.sh BUILD_DIR DISKETTE_DIR
set -e
build="$1"
disk="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$disk"
# Each program is copied beside its old file and renamed over it, so that a program still
# running from the diskette keeps its own file.
for exe in "$build"/bin/*.EXE; do
    name="$(basename "$exe")"
    cp "$exe" "$disk/.$name.new"
    mv -f "$disk/.$name.new" "$disk/$name"
done
"$build/bin/mktables" "$root/data" "$disk"
if [ ! -e "$disk/HDATA" ] && [ ! -L "$disk/HDATA" ]; then
    cp "$root/data/HDATA" "$disk/HDATA"
fi
if [ ! -e "$disk/PRINTSTY" ] && [ ! -L "$disk/PRINTSTY" ]; then
    # The print-style record: codes 0, 0, 0 and one copy.
    "$build/bin/mkprintsty" 0 0 0 1 "$disk/PRINTSTY"
fi
