#!/bin/sh
# Windows: cross-builds the catalogue library, udtool and their tests with
# Debian's mingw-w64, runs the tests under wine, and makes the zip
# (udtool.exe, LEGGIMI.txt and the sample catalogue). Where a Qt for Windows
# built by scripts/build-qt-windows.sh is in the cache, it also builds the
# program, orbelo.exe, tries it under wine, and the zip holds both.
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

# The Qt for Windows of this machine, if one was built (it takes far longer
# than a check may: it is never built here).
qt=""
for candidate in "${XDG_CACHE_HOME:-$HOME/.cache}"/orbelo/qt-6.4.2-mingw-*; do
    if [ -f "$candidate/done" ]; then
        qt="$candidate/install"
    fi
done

if [ -n "$qt" ] && { ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null \
    || [ ! -f /usr/share/qt6/translations/qtbase_it.qm ]; }; then
    # Qt's Italian texts go into the zip beside the program.
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends xvfb xauth xdotool \
        qt6-translations-l10n
fi

dir=build-win
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DORBELO_TOOLS_ONLY=ON \
    -DCMAKE_BUILD_TYPE=Release -DORBELO_BENCH=OFF
cmake --build "$dir" --parallel 2

qtdir=build-win-qt
if [ -n "$qt" ]; then
    # Qt's toolchain file finds the Windows Qt and loads the project's own.
    cmake -S . -B "$qtdir" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DORBELO_BENCH=OFF -DBUILD_TESTING=OFF
    cmake --build "$qtdir" --parallel 2
    (cd "$qtdir" && cpack -G ZIP)
    if ! (cd "$qtdir" && cmake -E tar tf orbelo-*-windows-x64.zip) | grep -q '/translations/qtbase_it.qm$'; then
        echo "windows-check: the zip lacks Qt's Italian texts (translations/qtbase_it.qm)" >&2
        exit 1
    fi
else
    echo "windows-check: no Qt for Windows in the cache: orbelo.exe is skipped, only udtool.exe is built" \
        "(scripts/build-qt-windows.sh builds that Qt once, in about 15 minutes of two cores)"
    (cd "$dir" && cpack -G ZIP)
fi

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
    if [ -n "$qt" ]; then
        # The program, started on a virtual display as a user would start it.
        # The wine server of the tests runs a desktop without a display, on
        # which the program's windows would open unseen: it is ended first.
        wineserver -k 2>/dev/null || true
        wineserver -w || true
        xvfb-run -a -s "-screen 0 1280x1024x24" \
            sh scripts/program-smoke.sh wine "$(pwd)/$qtdir/app/orbelo.exe" || status=$?
    fi
    # The wine server ends by itself shortly after its last program.
    wineserver -w || true
    exit "$status"
fi
