#!/bin/bash
# prn2pdf as a user runs it: a good file, the bad inputs as one table of cases, and faults while
# the document is written (a file size limit, a signal). A failure never leaves a document
# under the output name, nor a temporary file beside it.
# Usage: prn2pdf_test.sh PRN2PDF GOLDEN_REPORT
set -uo pipefail
prn2pdf="$1"
golden="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    cat err >&2 2>/dev/null
    exit 1
}

# A good file; an output that exists is replaced, keeping its mode.
cp "$golden" report.prn
echo old > out.pdf
chmod 640 out.pdf
"$prn2pdf" report.prn out.pdf 2>err || fail "the golden report was not converted"
[ ! -s err ] || fail "messages for a good file"
[ "$(head -c 5 out.pdf)" = "%PDF-" ] || fail "no PDF"
[ "$(stat -c %a out.pdf)" = 640 ] || fail "the mode of the replaced file was not kept"
pdfinfo out.pdf | grep -q "^Pages: *2$" || fail "not two pages"
"$prn2pdf" --carriage=narrow report.prn narrow.pdf || fail "--carriage=narrow"
# 44 of the 56 lines of the summary page and 32 of the 37 of the detail page wrap.
pdfinfo narrow.pdf | grep -q "^Pages: *4$" || fail "the 132 pica columns did not wrap on the narrow carriage"
"$prn2pdf" --png pages -c wide -p escape-codes report.prn wide.pdf || fail "--png"
[ -f pages/page-0001.png ] && [ -f pages/page-0002.png ] && [ ! -e pages/page-0003.png ] ||
    fail "not one PNG per page"
"$prn2pdf" --help | grep -q "^Usage: prn2pdf" || fail "--help"
"$prn2pdf" --version | grep -q "^prn2pdf (PC VIVORA) " || fail "--version"

# Unknown codes are skipped and named in one line.
printf 'A\007B\033zC\r\n' > odd.prn
"$prn2pdf" odd.prn odd.pdf 2>err || fail "a file with two unknown codes was refused"
[ "$(wc -l <err)" = 1 ] && grep -qF "skipped 2 control codes the suite printer does not know: 7 (x1), 27 122 (x1)" err ||
    fail "no summary of the skipped codes"
pdftotext odd.pdf - | grep -q "^ABC$" || fail "an unknown code printed"

head -c 4000 /dev/urandom | tr -d "\033" > random.prn  # no escape sequence to cut short
printf '' > empty.prn
printf 'REPORT\r\n\033K\005\000ab' > cut.prn
printf '\017\000\000\r\n\014\r\n' > codes.prn
mkdir adir
# name | input | output | options | status | message on stderr
cases=(
    "empty input|empty.prn|o.pdf||1|empty.prn is empty: there is nothing to print"
    "missing input|missing.prn|o.pdf||1|cannot read missing.prn: No such file or directory"
    "input is a directory|adir|o.pdf||1|cannot read adir: it is a directory"
    "random bytes|random.prn|o.pdf||1|random.prn does not look like printer output"
    "cut short in an escape sequence|cut.prn|o.pdf||1|cut.prn ends inside a control sequence"
    "only control codes|codes.prn|o.pdf||1|codes.prn prints nothing"
    "output in a missing directory|report.prn|nowhere/o.pdf||1|cannot write nowhere/o.pdf: No such file or directory"
    "output is a directory|report.prn|adir||1|cannot write adir: it is a directory"
    "unknown profile|report.prn|o.pdf|--profile=daisy|2|no printer profile 'daisy'"
    "unknown carriage|report.prn|o.pdf|--carriage=huge|2|the carriage is narrow, wide or auto"
    "bad resolution|report.prn|o.pdf|--dpi=0|2|--dpi takes a number from 10 to 600"
    "one file only|report.prn|||2|it takes an INPUT file and an OUTPUT.pdf"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name input output options status message <<<"$c"
    got=0
    # shellcheck disable=SC2086
    "$prn2pdf" $options "$input" $output 2>err >/dev/null || got=$?
    [ "$got" = "$status" ] || fail "$name: status $got, not $status"
    grep -qF "prn2pdf: $message" err || fail "$name: no message '$message'"
    [ ! -e o.pdf ] && [ ! -e nowhere ] || fail "$name: a document was written"
    [ -d adir ] && [ -z "$(ls -A adir)" ] || fail "$name: the directory was changed"
done
"$prn2pdf" --force random.prn forced.pdf 2>/dev/null || fail "--force did not convert random bytes"

# A large file: a file size limit fails the write half way, a signal ends the conversion.
for i in $(seq 200); do cat "$golden"; done > big.prn
status=0
(ulimit -f 64; "$prn2pdf" big.prn big.pdf 2>err) || status=$?
[ "$status" = 1 ] || fail "the size limit gave status $status"
grep -qF "prn2pdf: big.pdf: cannot write the PDF: File too large" err || fail "no message for the size limit"
"$prn2pdf" big.prn big.pdf & pid=$!
sleep 0.3
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" != 0 ] || fail "the signal came after the end: make big.prn larger"
[ ! -e big.pdf ] || fail "a document was left after the failures"
leftovers="$(ls -A | grep '^\.' || true)"
[ -z "$leftovers" ] || fail "temporary files were left: $leftovers"
echo "prn2pdf: ok"
