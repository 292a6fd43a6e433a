#!/bin/bash
# The build of `make build` and `make test`, brief: without the make's directory lines and
# CMake's lines per target (the build directory is configured without its rule messages), so
# that what shows is what needs reading: the compiler's warnings and errors, which still show.
# Usage: build.sh BUILD_DIR [JOBS]; without JOBS the build takes its jobs from the make that
# runs it (its job server), so that two builds side by side share them.
set -o pipefail
build="$1"
jobs="${2:-}"
if [ ! -e "$build/bin/VITA1.EXE" ]; then
    echo "building in $build/ (the first build takes a few minutes) ..."
fi
if [ -n "$jobs" ]; then
    build_command=(cmake --build "$build" -j "$jobs" -- --no-print-directory)
else
    build_command=(make -C "$build" --no-print-directory)
fi
"${build_command[@]}" 2>&1 |
    { grep --line-buffered -v -E '^\[ *[0-9]+%\] Built target ' || true; }
