#!/bin/bash
# WHYSMOKE.EXE without a terminal: the screens as text lines on stdout, keys from stdin.
# Usage: headless_runs.sh WHYSMOKE.EXE
set -euo pipefail
exe="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    cat out err >&2 || true
    exit 1
}

# A key at the title screen, ESC at the instructions: the program ends normally.
status=0
printf 'x\033' | VIVORA_SOUND=off "$exe" >out 2>err || status=$?
[ "$status" = 0 ] || fail "ESC at the instructions gave status $status"
grep -qF "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE" out ||
    fail "no title screen"
grep -qF "You will be asked to answer some simple questions" out || fail "no instructions"
[ ! -s err ] || fail "messages on stderr"

# Input that ends at the questionnaire: one line on stderr and a non-zero status.
status=0
printf 'x\r' | VIVORA_SOUND=off "$exe" >out 2>err || status=$?
[ "$status" = 2 ] || fail "closed input gave status $status"
[ "$(wc -l <err)" = 1 ] || fail "not one line on stderr"
grep -qF "WHYSMOKE.EXE: waiting for a key at the questionnaire, but no key can come" err ||
    fail "wrong message"
echo "ok: runs without a terminal"
