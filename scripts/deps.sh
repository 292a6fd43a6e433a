#!/bin/sh
# Installs the Debian packages the build and the tests need, when it can.
# Without root or sudo it prints the one apt-get line needed and fails.
set -e
PACKAGES="build-essential cmake pkg-config libncurses-dev libsdl2-dev libgtest-dev libgmock-dev \
libbenchmark-dev tmux faketime clang-format libcairo2-dev libfontconfig-dev fonts-dejavu-core \
poppler-utils man-db"
# `deps.sh fuzz` (make fuzz) also wants clang and libFuzzer; without root they are only
# missing, since make fuzz then skips itself with a message.
OPTIONAL=""
[ "${1:-}" = fuzz ] && OPTIONAL="clang libclang-rt-14-dev"
# `deps.sh package` (make package) also wants the package's checker and dpkg-shlibdeps.
[ "${1:-}" = package ] && OPTIONAL="lintian dpkg-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
optional_missing=""
for p in $OPTIONAL; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        optional_missing="$optional_missing $p"
    fi
done
[ -z "$missing$optional_missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
elif [ -z "$missing" ]; then
    exit 0
else
    echo "missing packages; install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
missing="$missing$optional_missing"
echo "installing:$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y $missing >/dev/null 2>&1 || {
    $SUDO apt-get update >/dev/null 2>&1
    $SUDO apt-get install -y $missing
}
