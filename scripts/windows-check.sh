#!/bin/sh
# udtool for Windows: cross-builds the catalogue library, udtool and their
# tests with Debian's mingw-w64, runs the tests under wine, and makes the zip
# (udtool.exe, LEGGIMI.txt and the sample catalogue).
#   scripts/windows-check.sh            install what is needed, build, test, pack
#   scripts/windows-check.sh --no-tests build and pack only
set -eu
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null \
    || [ ! -d /usr/src/googletest ] || [ ! -f /usr/include/nlohmann/json.hpp ]; then
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
        cmake make g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        googletest nlohmann-json3-dev wine wine64
fi

dir=build-win
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DORBELO_TOOLS_ONLY=ON \
    -DCMAKE_BUILD_TYPE=Release -DORBELO_BENCH=OFF
cmake --build "$dir" --parallel 2
(cd "$dir" && cpack -G ZIP)

if [ "${1:-}" != "--no-tests" ]; then
    # A wine of its own, in the build folder, without a display, and without
    # the .NET and HTML engines wine would otherwise offer to install.
    WINEPREFIX="$(pwd)/$dir/wine"
    WINEDEBUG=-all
    WINEDLLOVERRIDES="mscoree=;mshtml="
    export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
    wineboot --init >/dev/null 2>&1 || true
    # A test program that fails is run once more: wine itself now and then
    # fails to start a program on a busy machine.
    status=0
    (cd "$dir" && ctest --output-on-failure --timeout 900 --parallel 2 --repeat until-pass:2) || status=$?
    # The wine server ends by itself shortly after its last program.
    wineserver -w || true
    exit "$status"
fi
