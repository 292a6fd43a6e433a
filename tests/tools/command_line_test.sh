#!/bin/sh
# mktables and tabdump as the diskette script and a user run them: compile, dump, compile
# again to the same bytes; a bad source writes nothing; one file dumps to standard output.
# Usage: command_line_test.sh MKTABLES TABDUMP DATA_DIR WORK_DIR
set -e
mktables="$1"
tabdump="$2"
data="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work"

"$mktables" "$data" "$work/disk" >/dev/null
"$tabdump" "$work/disk" "$work/sources"
"$mktables" "$work/sources" "$work/again" >/dev/null
for file in "$work"/disk/*; do
    cmp "$file" "$work/again/$(basename "$file")"
done
[ "$(ls "$work/disk" | wc -l)" -eq 15 ]

"$tabdump" "$work/disk/RM2" > "$work/rm2.csv"
cmp "$work/rm2.csv" "$work/sources/rm2.csv"

cp -r "$data" "$work/bad"
sed 's/^27,21,15,0,0,0$/27,40,15,0,0,0/' "$data/m1.csv" > "$work/bad/m1.csv"
if "$mktables" "$work/bad" "$work/refused" 2> "$work/errors"; then
    echo "a bad source was compiled" >&2
    exit 1
fi
grep -q "m1.csv:[0-9]*: row 27: weight rows" "$work/errors"
[ ! -e "$work/refused" ]

if "$mktables" "$data" 2>/dev/null; then
    echo "a missing argument was taken" >&2
    exit 1
fi
# An option it does not know is refused, not taken for a directory; -- ends the options.
status=0
"$mktables" --quiet "$data" "$work/option" 2>/dev/null || status=$?
[ "$status" -eq 2 ] && [ ! -e "$work/option" ]
status=0
"$tabdump" -x "$work/disk/RM2" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ]
"$mktables" -- "$data" "$work/dashdash" >/dev/null
cmp "$work/disk/M1" "$work/dashdash/M1"
"$tabdump" -- "$work/disk/RM2" | cmp - "$work/rm2.csv"
echo "command line: ok"
