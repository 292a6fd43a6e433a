#!/bin/sh
# mkprintsty as the diskette script runs it: the record PRSETUP writes, byte for byte; numbers
# in PRSETUP's forms; anything else refused with nothing written.
# Usage: mkprintsty_test.sh MKPRINTSTY WORK_DIR
set -e
mkprintsty="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

"$mkprintsty" 0 0 0 1 "$work/PRINTSTY"
printf ' 0             0             0             1 \r\n\032' > "$work/expected"
cmp "$work/PRINTSTY" "$work/expected"

"$mkprintsty" 27 '&H54' 0 2 "$work/PRINTSTY"
printf ' 27            84            0             2 \r\n\032' > "$work/expected"
cmp "$work/PRINTSTY" "$work/expected"

# A negative number is a number, not an option; -- ends the options.
"$mkprintsty" 15 0 0 -2 "$work/PRINTSTY"
printf ' 15            0             0            -2 \r\n\032' > "$work/expected"
cmp "$work/PRINTSTY" "$work/expected"
"$mkprintsty" -- -1 0 0 1 "$work/PRINTSTY"
printf -- '-1             0             0             1 \r\n\032' > "$work/expected"
cmp "$work/PRINTSTY" "$work/expected"

for bad in "1 2 3" "1 2 3 X" "1,2 3 4 5" "--copies 1 2 3 4"; do
    # shellcheck disable=SC2086
    if "$mkprintsty" $bad "$work/REFUSED" 2>/dev/null; then
        echo "mkprintsty took: $bad" >&2
        exit 1
    fi
done
[ ! -e "$work/REFUSED" ]
rm -rf "$work"
echo "mkprintsty: ok"
