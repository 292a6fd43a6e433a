#!/bin/bash
# The suite installed from the build tree into a temporary prefix, as `cmake --install` puts it:
# every command answers --help and --version and has its man page; the installed
# vivora-diskette lays out a diskette elsewhere whose VITA1.EXE prints the same bytes as the one
# of `make run` (scripts/make-diskette.sh from the build tree, run by scripts/run-vita1.sh),
# with the date fixed; a second lay-out keeps the operator's files.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src="$1"
build="$2"
version="$3"
work="$(readlink -f "$(mktemp -d)")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The sanitizer build's programs take libfaketime preloaded.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
fixed_date='2026-03-12 10:00:00'

# cmake --install writes its list of installed files into the build tree: the list of an
# install of the developer's own is put back afterwards, and the test's leaves nothing there.
manifest="$build/install_manifest.txt"
if [ -e "$manifest" ]; then
    cp -p "$manifest" "$work/manifest"
    trap 'cp -p "$work/manifest" "$manifest"; rm -rf "$work"' EXIT
else
    trap 'rm -f "$manifest"; rm -rf "$work"' EXIT
fi
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"

# The layout: the four programs out of the PATH, the commands in bin/, the data in share/.
for exe in VITA1 PRSETUP WHYSMOKE VITAIN1; do
    [ -x "$prefix/libexec/vivora/$exe.EXE" ] || fail "libexec/vivora/$exe.EXE is not installed"
done
ls "$prefix/bin" | grep -q '\.EXE$' && fail "programs in bin/: $(ls "$prefix/bin")"
# Installed as built: only WHYSMOKE, the program that sounds, loads the sound library.
for exe in VITA1 PRSETUP VITAIN1 WHYSMOKE; do
    libraries="$(ldd "$prefix/libexec/vivora/$exe.EXE")" || fail "ldd $exe.EXE failed"
    sounds=no
    grep -q libSDL2 <<<"$libraries" && sounds=yes
    [ "$sounds" = "$([ $exe = WHYSMOKE ] && echo yes || echo no)" ] ||
        fail "libexec/vivora/$exe.EXE: the sound library loaded: $sounds"
done
for command in vivora-diskette mktables tabdump mkprintsty prn2pdf; do
    [ -x "$prefix/bin/$command" ] || fail "bin/$command is not installed"
done
for table in "$build"/tables/*; do
    cmp -s "$table" "$prefix/share/vivora/tables/$(basename "$table")" ||
        fail "share/vivora/tables/$(basename "$table") is not the build's table"
done
[ "$(ls "$prefix/share/vivora/tables" | wc -l)" = 15 ] || fail "not the 15 tables"
cmp -s "$src/data/HDATA" "$prefix/share/vivora/sample/HDATA" || fail "the sample is not data/HDATA"
[ -s "$prefix/share/doc/vivora/copyright" ] || fail "no copyright file"
gzip -t "$prefix/share/doc/vivora/changelog.gz" || fail "no gzipped changelog"
grep -q "^vivora ($version)" <(gzip -dc "$prefix/share/doc/vivora/changelog.gz") ||
    fail "the changelog's last entry is not version $version"

# Every installed command: --help, --version, a refused option, and a man page that man reads
# without a warning.
man_page_ok() {
    [ -f "$1" ] || fail "no man page $1"
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null) || fail "man cannot read $1"
    [ -z "$warnings" ] || fail "man warns about $1: $warnings"
}
for path in "$prefix"/bin/*; do
    command=$(basename "$path")
    "$path" --help >"$work/help" 2>&1 || fail "$command --help ended with status $?"
    grep -q "^Usage: $command " "$work/help" || fail "$command --help: $(head -3 "$work/help")"
    [ "$("$path" --version)" = "$command (PC VIVORA) $version" ] ||
        fail "$command --version says $("$path" --version)"
    status=0
    "$path" --no-such-option >/dev/null 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "$command --no-such-option ended with status $status"
    grep -q "Try '$command --help'" "$work/err" || fail "$command: $(cat "$work/err")"
    man_page_ok "$prefix/share/man/man1/$command.1.gz"
done
man_page_ok "$prefix/share/man/man7/vivora.7.gz"

# The installed command, run from elsewhere through a link to it, as a PATH directory of the
# operator's might hold it.
mkdir "$work/home"
ln -s "$prefix/bin/vivora-diskette" "$work/home/vivora-diskette"
disk="$work/office/disk"
(cd "$work/home" && ./vivora-diskette --sample "$disk") >"$work/layout.log" ||
    fail "the lay-out ended with status $?"
for exe in VITA1 PRSETUP WHYSMOKE VITAIN1; do
    [ "$(readlink "$disk/$exe.EXE")" = "$prefix/libexec/vivora/$exe.EXE" ] ||
        fail "$exe.EXE is not a link to the installed program: $(ls -l "$disk/$exe.EXE")"
    grep -qxF "made      $exe.EXE -> $prefix/libexec/vivora/$exe.EXE" "$work/layout.log" ||
        fail "the lay-out did not say it linked $exe.EXE: $(cat "$work/layout.log")"
done
for table in "$prefix"/share/vivora/tables/*; do
    name=$(basename "$table")
    [ -f "$disk/$name" ] && [ ! -L "$disk/$name" ] && cmp -s "$table" "$disk/$name" ||
        fail "$name is not a copy of the installed table"
    grep -qxF "made      $name (default table)" "$work/layout.log" || fail "no line for $name"
done
cmp -s "$src/data/HDATA" "$disk/HDATA" || fail "HDATA is not the sample"
[ "$(cat "$disk/PRINTSTY")" = "$(printf ' 0             0             0             1 \r\n\032')" ] ||
    fail "PRINTSTY is not the default print style"
grep -qxF "made      HDATA (the sample: 25 invented persons)" "$work/layout.log" || fail "no HDATA line"
grep -qxF "made      PRINTSTY (codes 0, 0, 0 and one copy)" "$work/layout.log" || fail "no PRINTSTY line"
[ "$(wc -l <"$work/layout.log")" = 21 ] || fail "not one line per file: $(cat "$work/layout.log")"
[ -z "$(ls -A "$disk" | grep '^\.')" ] || fail "temporary files left: $(ls -A "$disk")"

# The same run on both diskettes: the installed one as a batch run, make run's through its
# run script; VITA1 then starts the installed VITAIN1.EXE, which finds no terminal.
ref="$work/ref"
"$src/scripts/make-diskette.sh" "$build" "$ref" >/dev/null
(cd "$disk" && faketime "$fixed_date" ./VITA1.EXE </dev/null >VITA1.LOG 2>"$work/err") ||
    fail "the installed VITA1.EXE ended with status $?: $(cat "$work/err")"
grep -q "^VITAIN1.EXE: data entry needs a terminal" "$work/err" ||
    fail "VITA1 did not start the installed VITAIN1.EXE: $(cat "$work/err")"
faketime "$fixed_date" "$src/scripts/run-vita1.sh" "$ref" >"$work/run.out" 2>"$work/err" ||
    fail "make run's run ended with status $?: $(cat "$work/err")"
[ -s "$ref/LPT1.PRN" ] || fail "make run's run printed nothing"
cmp "$ref/LPT1.PRN" "$disk/LPT1.PRN" || fail "the installed suite printed other bytes than make run"
cmp "$ref/VITA1.LOG" "$disk/VITA1.LOG" || fail "the installed suite showed another screen"

# What make run shows: the run summary from the end of the screen log, and where things are.
expected_summary="
       VIVORA PROGRAM 1983


        SUMMARY OF RUN 03-12-2026

        NUMBER INPUT         25
        NUMBER APPRAISED     20
        NUMBER REJECTED       5

reports:    $ref/LPT1.PRN (every run's; less -S $ref/LPT1.PRN shows them)
screen log: $ref/VITA1.LOG (this run's)
run record: $ref/RUNLOG.CSV (a row per answer record, every run's)"
[ "$(cat "$work/run.out")" = "$expected_summary" ] ||
    fail "make run's run showed: $(cat "$work/run.out")"
grep -q "^TRANSLATE DATA FOR: HD-25 ON FORM B$" "$ref/VITA1.LOG" || fail "the log is not the run's"

# The operator's work in between: a person more, HDATA private, two copies; a program and a
# table damaged. The second lay-out refreshes those and keeps the operator's files.
{
    head -c -1 "$disk/HDATA"
    head -n 1 "$disk/HDATA" | sed 's/"HD-01"/"HD-99"/'
    printf '\032'
} >"$work/HDATA"
cp "$work/HDATA" "$disk/HDATA"
chmod 600 "$disk/HDATA"
printf ' 0             0             0             2 \r\n\032' >"$disk/PRINTSTY"
cp "$disk/PRINTSTY" "$work/PRINTSTY"
cp "$disk/LPT1.PRN" "$work/LPT1.PRN"
rm "$disk/WHYSMOKE.EXE"
printf 'broken' >"$disk/WHYSMOKE.EXE"
printf 'broken' >"$disk/M1"
"$prefix/bin/vivora-diskette" --sample "$disk" >"$work/layout2.log" ||
    fail "the second lay-out ended with status $?"
cmp -s "$work/HDATA" "$disk/HDATA" || fail "the second lay-out changed HDATA"
[ "$(stat -c %a "$disk/HDATA")" = 600 ] || fail "HDATA is no longer private"
cmp -s "$work/PRINTSTY" "$disk/PRINTSTY" || fail "the second lay-out changed PRINTSTY"
cmp -s "$work/LPT1.PRN" "$disk/LPT1.PRN" || fail "the second lay-out changed LPT1.PRN"
[ "$(readlink "$disk/WHYSMOKE.EXE")" = "$prefix/libexec/vivora/WHYSMOKE.EXE" ] ||
    fail "WHYSMOKE.EXE was not linked again"
cmp -s "$prefix/share/vivora/tables/M1" "$disk/M1" || fail "M1 was not refreshed"
for line in "refreshed WHYSMOKE.EXE -> $prefix/libexec/vivora/WHYSMOKE.EXE" \
    "unchanged VITA1.EXE -> $prefix/libexec/vivora/VITA1.EXE" \
    "refreshed M1 (default table)" "unchanged RM2 (default table)" \
    "kept      HDATA (the answer records)" "kept      PRINTSTY (the print style)" \
    "kept      LPT1.PRN (the printer output)"; do
    grep -qxF "$line" "$work/layout2.log" || fail "no line '$line' in: $(cat "$work/layout2.log")"
done

# Operator's files that are links, dangling ones too, are kept and never written through; no
# sample without --sample; --copy copies.
other="$work/other"
mkdir "$other"
ln -s "$work/elsewhere/HDATA" "$other/HDATA"
ln -s "$work/elsewhere/PRINTSTY" "$other/PRINTSTY"
"$prefix/bin/vivora-diskette" --sample --copy "$other" >"$work/layout3.log"
[ ! -e "$work/elsewhere" ] || fail "the lay-out wrote through a link"
grep -qxF "kept      HDATA (the answer records)" "$work/layout3.log" || fail "a linked HDATA not kept"
for exe in VITA1 PRSETUP WHYSMOKE VITAIN1; do
    [ ! -L "$other/$exe.EXE" ] && cmp -s "$prefix/libexec/vivora/$exe.EXE" "$other/$exe.EXE" ||
        fail "--copy did not copy $exe.EXE"
done
"$prefix/bin/vivora-diskette" "$work/bare" >"$work/layout4.log"
[ ! -e "$work/bare/HDATA" ] || fail "a sample HDATA without --sample"
grep -q "^none      HDATA " "$work/layout4.log" || fail "no word on the missing HDATA"

# A wrong command line is status 2, a DIR that cannot be made status 1, with a message.
touch "$work/a-file"
for case in "2:" "2:--sample" "2:$work/x $work/y" "1:$work/a-file" "1:$work/a-file/disk"; do
    want=${case%%:*}
    status=0
    # shellcheck disable=SC2086
    "$prefix/bin/vivora-diskette" ${case#*:} >/dev/null 2>"$work/err" || status=$?
    [ "$status" = "$want" ] || fail "vivora-diskette ${case#*:}: status $status, not $want"
    grep -q "^vivora-diskette: " "$work/err" || fail "vivora-diskette ${case#*:}: no message"
done
status=0
"$prefix/bin/vivora-diskette" "$prefix/libexec/vivora" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "holds the installed programs" "$work/err" ||
    fail "a lay-out over the installed programs was not refused: $(cat "$work/err")"
cmp -s "$build/bin/VITA1.EXE" "$prefix/libexec/vivora/VITA1.EXE" ||
    fail "the installed VITA1.EXE was replaced"
(cd "$work" && "$prefix/bin/vivora-diskette" -- -dash >/dev/null) || fail "DIR '-dash' refused"
[ -L "$work/-dash/VITA1.EXE" ] || fail "DIR '-dash' not laid out"

# A moved prefix still holds a working suite: the links follow the command.
mv "$prefix" "$work/moved"
"$work/moved/bin/vivora-diskette" "$work/from-moved" >/dev/null || fail "the moved prefix fails"
[ "$(readlink "$work/from-moved/VITA1.EXE")" = "$work/moved/libexec/vivora/VITA1.EXE" ] ||
    fail "the moved prefix links to $(readlink "$work/from-moved/VITA1.EXE")"
echo "ok: installed into a prefix; its diskette printed what make run prints"
