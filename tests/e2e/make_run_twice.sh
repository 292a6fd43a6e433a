#!/bin/bash
# `make run` twice, as its diskette lay-out does it: the second lay-out refreshes the programs and
# the tables and keeps what the operator made in between: a person entered into HDATA (kept
# private), the print style chosen with PRSETUP, and every report printed so far in LPT1.PRN.
# Usage: make_run_twice.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
disk="$work/diskette"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs VITA1.EXE in the diskette as `make run` does; VITAIN1, started at the end, finds no
# terminal and says so.
run_vita1() {
    (cd "$disk" && ./VITA1.EXE </dev/null >"$work/run$1.log" 2>"$work/err$1.log") ||
        fail "run $1 ended with status $?: $(cat "$work/err$1.log")"
    grep -qF "        NUMBER INPUT $2" "$work/run$1.log" || fail "run $1 did not take $2 records"
}

"$src/scripts/make-diskette.sh" "$build" "$disk" >/dev/null
cmp -s "$src/data/HDATA" "$disk/HDATA" || fail "the first lay-out has not the sample HDATA"
[ "$(cat "$disk/PRINTSTY")" = "$(printf ' 0             0             0             1 \r\n\032')" ] ||
    fail "the first lay-out has not the default PRINTSTY"
[ ! -e "$disk/LPT1.PRN" ] || fail "a fresh diskette already has printer output"
run_vita1 1 "        25"
cp "$disk/LPT1.PRN" "$work/first.prn"

# The operator's work: one more person (added before the end-of-file byte, as VITAIN1 does),
# HDATA made private, two copies of each report chosen.
{
    head -c -1 "$disk/HDATA"
    head -n 1 "$disk/HDATA" | sed 's/"HD-01"/"HD-99"/'
    printf '\032'
} >"$work/HDATA"
cp "$work/HDATA" "$disk/HDATA"
chmod 600 "$disk/HDATA"
printf ' 0             0             0             2 \r\n\032' >"$disk/PRINTSTY"
cp "$disk/PRINTSTY" "$work/PRINTSTY"
# Damage the lay-out refreshes: a table and a program.
printf 'broken' >"$disk/M1"
printf 'broken' >"$disk/WHYSMOKE.EXE"

"$src/scripts/make-diskette.sh" "$build" "$disk" >/dev/null
cmp -s "$work/HDATA" "$disk/HDATA" || fail "the second lay-out changed HDATA"
[ "$(stat -c %a "$disk/HDATA")" = 600 ] || fail "HDATA is no longer private"
cmp -s "$work/PRINTSTY" "$disk/PRINTSTY" || fail "the second lay-out changed PRINTSTY"
cmp -s "$work/first.prn" "$disk/LPT1.PRN" || fail "the second lay-out changed LPT1.PRN"
cmp -s "$build/bin/WHYSMOKE.EXE" "$disk/WHYSMOKE.EXE" || fail "WHYSMOKE.EXE was not refreshed"
"$build/bin/mktables" "$src/data" "$work/tables" >/dev/null
cmp -s "$work/tables/M1" "$disk/M1" || fail "M1 was not refreshed"
ls -A "$disk" | grep -q '^\.' && fail "temporary files left in the diskette: $(ls -A "$disk")"

run_vita1 2 "        26"
grep -qF "TRANSLATE DATA FOR: HD-99 ON FORM B" "$work/run2.log" || fail "the added person was not read"
# The second run's reports come after the first run's, which are kept byte for byte; two copies
# of each report end with two form feeds per accepted person.
first_size=$(stat -c %s "$work/first.prn")
cmp -s "$work/first.prn" <(head -c "$first_size" "$disk/LPT1.PRN") ||
    fail "the first run's reports are not at the start of LPT1.PRN"
first_feeds=$(tr -cd '\f' <"$work/first.prn" | wc -c)
all_feeds=$(tr -cd '\f' <"$disk/LPT1.PRN" | wc -c)
appraised=$(grep -F "NUMBER APPRAISED" "$work/run2.log" | tr -dc '0-9')
rejected=$(grep -F "NUMBER REJECTED" "$work/run2.log" | tr -dc '0-9')
[ $((all_feeds - first_feeds)) = $((4 * appraised + rejected)) ] ||
    fail "run 2 printed $((all_feeds - first_feeds)) form feeds for $appraised appraised and $rejected rejected"
echo "ok: the second lay-out kept HDATA, PRINTSTY and LPT1.PRN and refreshed the programs and tables"
