#!/bin/bash
# make fuzz: builds the parser harnesses of fuzz/ with clang, libFuzzer, ASan and UBSan in their
# own build directory and runs each for FUZZ_SECONDS over a copy of its corpus, FUZZ_JOBS at a
# time. Inputs that crash, leak or hang land in BUILD/findings/<harness>/. Without clang or
# libFuzzer it says so in one line and succeeds (the corpora are still replayed by make test).
set -u
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-4}
build=${FUZZ_BUILD:-build-fuzz}
cxx=${FUZZ_CXX:-clang++}
harnesses=${FUZZ_HARNESSES:-$(ls fuzz/corpus)}

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe_dir/probe.cpp"
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "make fuzz: skipped: $cxx not found (Debian packages clang and libclang-rt-14-dev)"
    exit 0
fi
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
    >/dev/null 2>&1; then
    echo "make fuzz: skipped: $cxx cannot link libFuzzer (Debian package libclang-rt-14-dev)"
    exit 0
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVIVORA_SANITIZE=ON -DVIVORA_FUZZ=ON >/dev/null || exit 1
targets=()
for h in $harnesses; do targets+=("fuzz_$h"); done
cmake --build "$build" -j "${JOBS:-4}" --target "${targets[@]}" >"$build/build.log" 2>&1 || {
    cat "$build/build.log" >&2
    exit 1
}

root=$(pwd)/$build
mkdir -p "$root/tmp"
run_one() {
    local h=$1 corpus="$root/corpus/$1" findings="$root/findings/$1"
    rm -rf "$corpus" "$findings"
    mkdir -p "$corpus" "$findings" "$root/logs"
    cp fuzz/corpus/"$h"/* "$corpus"/
    TMPDIR="$root/tmp" "$root/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
        >"$root/logs/$h.log" 2>&1
    local status=$?
    local execs cov
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$root/logs/$h.log")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$root/logs/$h.log" | tail -1)
    if [ "$status" -eq 0 ]; then
        echo "$h: ${execs:-?} runs, $cov, nothing found"
    else
        echo "$h: FOUND a fault (status $status): $findings/, log $root/logs/$h.log"
    fi
    return "$status"
}

failed=0
running=0
for h in $harnesses; do
    run_one "$h" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed
