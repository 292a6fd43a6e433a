#!/bin/bash
# The programs with VIVORA_PRINTER=pdf:DIR, without a terminal: PRSETUP prints its sample and
# starts VITA1, which prints the reports; each program run leaves a PDF of its own. A spooler
# command that fails is "printer not ready" through VITA1's error handler.
# Usage: pdf_printer_setting_runs.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work"/err >&2 2>/dev/null
    exit 1
}
sh "$source/scripts/make-diskette.sh" "$build" "$work/disk" >/dev/null || fail "no diskette"
cd "$work/disk"

# y at the introduction, codes 15,0,0, one copy, y at the sample, 3 at the menu.
printf 'y15,0,0\n1\ny3' | VIVORA_PRINTER="pdf:$work/out/" VIVORA_SOUND=off ./PRSETUP.EXE \
    >"$work/screen" 2>"$work/err"
grep -qF "VITAIN1.EXE: data entry needs a terminal" "$work/err" || fail "VITA1 did not run to its end"
[ ! -e LPT1.PRN ] || fail "the printer file was written"
prsetup=("$work"/out/PRSETUP-*.pdf)
vita1=("$work"/out/VITA1-*.pdf)
[ "${#prsetup[@]}" = 1 ] && [ -f "${prsetup[0]}" ] || fail "not one PDF of PRSETUP"
[ "${#vita1[@]}" = 1 ] && [ -f "${vita1[0]}" ] || fail "not one PDF of VITA1"
[ "$(ls "$work/out" | wc -l)" = 2 ] || fail "other files in the directory: $(ls -A "$work/out")"
pdfinfo "${prsetup[0]}" | grep -q "^Pages: *1$" || fail "the sample is not one page"
[ "$(pdftotext -layout "${prsetup[0]}" - | tr -d '\f' | sed 's/^ *//;/^$/d')" = \
  "IS THIS THE STYLE OF PRINT YOU WANT YOUR VIVORA TO BE IN?" ] || fail "not the sample's text"
# The reports in compressed print fit the narrow carriage; every report has its summary.
pdfinfo "${vita1[0]}" | grep -q "^Page size: *612 x 792 pts" || fail "the reports are not on narrow paper"
reports="$(pdftotext "${vita1[0]}" - | grep -c "YOUR HEALTH RISK DATA HAVE BEEN ANALYZED")"
[ "$reports" = 20 ] || fail "$reports reports in the PDF, not 20"
pdffonts "${vita1[0]}" | grep -q "DejaVuSansMono .* yes yes yes" || fail "the font is not embedded"

# A spooler that fails: VITA1 shows "printer not ready" and, with no key to come, ends with one
# line on stderr and a non-zero status; the document stays for the operator.
status=0
VIVORA_PRINTER="pdf:$work/spooled/|false" VIVORA_SOUND=off ./VITA1.EXE </dev/null \
    >"$work/screen" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "a failed spooler ended VITA1 with status $status"
grep -qF "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE" "$work/screen" ||
    fail "no printer-not-ready message"
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one line on stderr"
grep -qF "handing $work/spooled/VITA1-" "$work/err" || fail "the message does not name the document"
[ "$(ls "$work/spooled" | wc -l)" = 1 ] || fail "not one document after the failed spooler"

# A spooler that works gets the document's path as its last argument.
printf '#!/bin/sh\necho "$@" > "%s/spooled.txt"\n' "$work" > "$work/spool"
chmod +x "$work/spool"
VIVORA_PRINTER="pdf:$work/spooled/|$work/spool -o raw" VIVORA_SOUND=off ./VITA1.EXE </dev/null \
    >"$work/screen" 2>"$work/err"
grep -q "^-o raw $work/spooled/VITA1-.*\.pdf$" "$work/spooled.txt" || fail "the spooler got $(cat "$work/spooled.txt")"
[ "$(ls "$work/spooled" | wc -l)" = 2 ] || fail "an earlier document was replaced"
echo "printer setting runs: ok"
