#!/bin/sh
# Lays out the C++ sources as .clang-format says (`format.sh`), or only checks that they are
# (`format.sh --check`: each file that is not is named, and the status is not 0).
# The sources are the files git knows or would add; outside a git checkout, every one found.
set -e
cd "$(dirname "$0")/.."
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
            while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done
    else
        find . \( -path ./build -o -path ./build-asan -o -path ./diskette \) -prune -o \
            \( -name '*.cpp' -o -name '*.h' \) -type f -print
    fi
}
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ "${1:-}" = --check ]; then
    sources | xargs -P "$jobs" -n 16 clang-format --dry-run -Werror
else
    sources | xargs -P "$jobs" -n 16 clang-format -i
fi
