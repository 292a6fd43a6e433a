#!/bin/bash
# WHYSMOKE.EXE in a real terminal (tmux): one whole test run from the title screen back to it,
# or (with "escape") a run that ends with ESC at the instructions.
# Usage: terminal_runs.sh WHYSMOKE.EXE full|escape
set -euo pipefail
exe="$1"
which="$2"
work="$(mktemp -d)"
socket="whysmoke-$which-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmux_ kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    tmux_ capture-pane -p -t run >&2 || true
    exit 1
}

screen_text() { tmux_ capture-pane -p -t run; }

# Waits until the screen shows a text (at most $2 seconds).
wait_for() {
    local text="$1" seconds="${2:-10}"
    local tries=$((seconds * 10))
    for ((i = 0; i < tries; i++)); do
        if screen_text | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    fail "the screen never showed: $text"
}

expect_shown() {
    screen_text | grep -qF -- "$1" || fail "the screen does not show: $1"
}

keys() { tmux_ send-keys -t run "$@"; }

# The suggestion file: record r is "SUGGESTION r " filled with '-' to 66 bytes.
record() {
    local text="SUGGESTION $1 "
    printf '%s' "$text"
    printf -- '-%.0s' $(seq 1 $((66 - ${#text})))
}
for r in $(seq 1 76); do record "$r"; done >"$work/SMOKE"

# libfaketime is preloaded ahead of a sanitizer's runtime; the sanitizer is told to accept that.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
tmux_ new-session -d -s run -x 80 -y 25 -c "$work" \
    "env LANG=C.UTF-8 ASAN_OPTIONS=$asan_options TERM=screen VIVORA_SOUND=wav:$work/sound.wav VIVORA_PRINTER=$work/LPT1.PRN \
     FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '@2026-12-20 12:00:00' \
     '$exe'; echo \$? >'$work/status'; sleep 600"

wait_for "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE"
expect_shown "PRESS ANY KEY TO CONTINUE"
keys Escape  # ESC on the title screen is a key like any other
wait_for "You will be asked to answer some simple questions"

if [ "$which" = escape ]; then
    keys Escape
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/status" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "ESC at the instructions did not end the program with status 0"
    [ -z "$(screen_text | tr -d ' \n')" ] || fail "the screen was not cleared"
    echo "ok: ESC at the instructions ends the program"
    exit 0
fi

keys x
wait_for "1. My first name is"
keys A L I C E Enter 5 5 5 5 5
wait_for "7. I smoke cigarettes automatically without even"
keys 4 Up Up  # item 7 answered, back to item 6 on the first page
wait_for "1. My first name is  ALICE"
expect_shown "6. When I run out of cigarettes"
keys Down
wait_for "7. I smoke cigarettes automatically without even"
keys Down 4 4 4 4
wait_for "12. I am very much aware of the fact"
keys 3 3 3 3 3
wait_for "17. When I feel BLUE"
keys 2 2 2 Enter
wait_for "What kind of smoker are you?"
keys x
wait_for "YOUR SMOKING SCORES ARE:"
expect_shown "1.  12       STIMULATION"
expect_shown "2.  12       HANDLING"
expect_shown "3.  12       ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION"
expect_shown "4.  11       REDUCTION OF NEGATIVE FEELINGS OR CRUTCH"
expect_shown "5.  10       CRAVING OR PSYCHOLOGICAL ADDICTION"
expect_shown "6.  9       HABIT"
keys q N
wait_for "Unless you stop smoking you are at an increased chance of dying from:"
expect_shown "██ ALICE    ██"
wait_for "Would you like to reconsider your decision to not stop smoking?" 40
keys Y
wait_for "BY STOPPING YOUR SMOKING YOU HAVE A BETTER CHANCE OF A LONG HEALTHY LIFE!"
wait_for "SMOKING PLEASE ENTER YOUR ANSWER     Y=YES  N=NO" 30
keys Y
wait_for "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE"

# The report: heading, name, date, ranked scores, and the suggestions of the four high scores
# with the page break before the 34th suggestion line.
expected="$work/expected.prn"
{
    printf '\r\n\r\n\r\n\r\n\037     WHY DO YOU SMOKE\r\n\r\n\036'
    printf "PC VIVORA SMOKING SELF-TEST, REBUILT FOR TODAY'S MACHINES\r\n"
    printf 'FOR HEALTH EDUCATION USE ONLY.\r\n\r\n\034'
    printf 'NOT FOR SALE.  FREE TO COPY FOR HEALTH EDUCATION.\r\n'
    printf 'QUESTIONS ADAPTED FROM THE BOOKLET "WHY DO YOU SMOKE?" OF THE VIVORA PUBLIC HEALTH EDUCATION OFFICE\r\n'
    printf '\036\r\n    THIS IS PREPARED FOR \037ALICE   \036\r\n'
    printf ' WE HOPE THIS HELPS YOU STOP SMOKING    12-20-2026\r\n\r\n\034'
    printf '              YOUR SCORE                    THE REASON YOU SMOKE\r\n\036'
    printf '     1 .   12      STIMULATION\r\n'
    printf '     2 .   12      HANDLING\r\n'
    printf '     3 .   12      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n'
    printf '     4 .   11      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n'
    printf '     5 .   10      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n'
    printf '     6 .   9      HABIT\r\n'
    printf '\034ANY SCORE 11 AND ABOVE IS HIGH; ANY SCORE 7 AND BELOW IS LOW.\r\n\036'
    printf 'HERE ARE SOME SUGGESTIONS ON HOW TO STOP SMOKING\r\n\r\n'
    lines() { for r in $(seq "$1" "$2"); do printf '    %s\r\n' "$(record "$r")"; done; }
    lines 1 9; printf '\r\n'
    lines 10 19; printf '\r\n'
    lines 20 33; printf '\r\n'
    printf '\014\r\n\r\n\r\n\r\n'
    lines 34 49; printf '\r\n'
    printf '\014\r\n'
} >"$expected"
cmp "$expected" "$work/LPT1.PRN" || fail "the printer file differs from the expected report"

# The sound of both tunes: 360 and 177 ticks of square waves, 16-bit samples at 44100 Hz.
size=$(stat -c %s "$work/sound.wav")
[ "$size" = $((44 + 2 * 1301192)) ] || fail "the WAV file has $size bytes"

# The next user's run starts with a blank questionnaire.
keys x x
wait_for "1. My first name is"
screen_text | grep -q "ALICE" && fail "the next user's page shows the last user's name"
echo "ok: a whole test run in a terminal"
