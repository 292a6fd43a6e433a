#!/bin/sh
# The tests of the two builds side by side, each with a temporary folder of its own, which its
# tests must leave empty: what a test leaves behind (a crash included) is named and fails the
# run, and the folder is removed either way, so nothing piles up in /tmp. The folder is open to
# all as /tmp is, for the tests that write there as an ordinary user, and its name is short, for
# the tests that show their paths. Each build's output is shown whole when both have ended.
# Usage: test.sh JOBS BUILD_DIR ASAN_BUILD_DIR
set -u
jobs="$1"
build="$2"
asan_build="$3"
# run_tests BUILD_DIR [VARIABLE=VALUE ...]: ctest there, its output in BUILD_DIR/ctest.log.
run_tests() {
    dir="$1"
    shift
    tmp="$(mktemp -d /tmp/vivora-tests.XXXXXX)" || return 1
    # Runs in a background subshell of its own: an interrupted run removes its folder too.
    trap 'rm -rf "$tmp"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    chmod 1777 "$tmp"
    status=0
    (cd "$dir" && env TMPDIR="$tmp" "$@" ctest --output-on-failure -j "$jobs") \
        >"$dir/ctest.log" 2>&1 || status=$?
    left="$(ls -A "$tmp")"
    rm -rf "$tmp"
    if [ -n "$left" ]; then
        echo "the tests of $dir left behind:" $left >>"$dir/ctest.log"
        status=1
    fi
    return "$status"
}

echo "testing $build/ and $asan_build/ side by side ..."
run_tests "$build" &
normal=$!
run_tests "$asan_build" ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 &
sanitized=$!
normal_status=0
sanitized_status=0
wait "$normal" || normal_status=$?
wait "$sanitized" || sanitized_status=$?
for dir in "$build" "$asan_build"; do
    echo "== $dir/"
    cat "$dir/ctest.log"
done
[ "$normal_status" -eq 0 ] || echo "the tests of $build/ failed (status $normal_status)" >&2
[ "$sanitized_status" -eq 0 ] || echo "the tests of $asan_build/ failed (status $sanitized_status)" >&2
[ "$normal_status" -eq 0 ] && [ "$sanitized_status" -eq 0 ]
