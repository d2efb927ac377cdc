#!/bin/sh
# Cross-builds a static Qt 6.4.2 for 64-bit Windows with Debian's mingw-w64,
# from Debian's own qt6-base source, with only what orbelo.exe uses: Core,
# Gui, Widgets, PrintSupport and the Windows platform plugin, and Test for
# Qt Tests of the windows built for Windows. It goes
# into a cache folder outside the clone, named after the source's checksum,
# so a machine builds it once:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/orbelo/qt-6.4.2-mingw-<sha256 prefix>/
# The script prints that folder last; scripts/windows-check.sh finds it.
#   scripts/build-qt-windows.sh          build unless already built
#   scripts/build-qt-windows.sh --jobs N parallel jobs (default 2)
set -eu
cd "$(dirname "$0")/.."

jobs=2
if [ "${1:-}" = "--jobs" ]; then
    jobs=$2
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

# Debian's source of the Qt the Linux build uses; its deb-src line mirrors
# the machine's own deb line so the version matches the host tools.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version: 6\.4\.2'; then
    if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d; then
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
            "Suites: bookworm bookworm-updates" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" \
            | $SUDO tee /etc/apt/sources.list.d/orbelo-src.sources >/dev/null
    fi
    $SUDO apt-get update
fi
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v ninja >/dev/null \
    || [ ! -x /usr/lib/qt6/libexec/moc ] || ! command -v dpkg-source >/dev/null || [ ! -x /usr/bin/time ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
        cmake ninja-build dpkg-dev time g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        qt6-base-dev qt6-base-dev-tools
fi

version=$(apt-cache showsrc qt6-base | sed -n 's/^Version: //p' | grep '^6\.4\.2' | head -n 1)
orig=$(apt-cache showsrc qt6-base | sed -n '/^Checksums-Sha256:/,/^[A-Z]/p' \
    | grep 'orig\.tar' | head -n 1)
sum=$(echo "$orig" | awk '{print $1}' | cut -c1-12)
if [ -z "$version" ] || [ -z "$sum" ]; then
    echo "build-qt-windows: no qt6-base 6.4.2 source in the apt lists" >&2
    exit 1
fi
cache="${XDG_CACHE_HOME:-$HOME/.cache}/orbelo/qt-6.4.2-mingw-$sum"
prefix="$cache/install"
if [ -f "$cache/done" ]; then
    echo "$cache"
    exit 0
fi
mkdir -p "$cache/src"

if [ ! -d "$cache/src/qtbase" ]; then
    (cd "$cache/src" && apt-get source --download-only "qt6-base=$version")
    echo "$orig" | awk '{print $1 "  " $3}' | (cd "$cache/src" && sha256sum -c -)
    rm -rf "$cache/src/unpacked"
    (cd "$cache/src" && dpkg-source -x ./*.dsc unpacked)
    mv "$cache/src/unpacked" "$cache/src/qtbase"
fi

cat >"$cache/mingw-w64.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

# Tablet events need wintab.h, which Debian's source leaves out. OpenGL
# stays on (dynamic): 6.4.2's Windows plugin does not compile without it.
# Bundled third-party libraries: mingw has none of them to link against.
cmake -S "$cache/src/qtbase" -B "$cache/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    >"$cache/configure.log" 2>&1 || {
    tail -n 40 "$cache/configure.log" >&2
    exit 1
}

# Others build on the same cores: the lowest priority keeps them responsive.
/usr/bin/time -f 'qt build: %e s wall, %U s user, %S s system' -o "$cache/time.txt" \
    nice -n 19 cmake --build "$cache/build" --parallel "$jobs" >"$cache/build.log" 2>&1 || {
    tail -n 40 "$cache/build.log" >&2
    exit 1
}
cmake --install "$cache/build" >"$cache/install.log" 2>&1
cat "$cache/time.txt"
touch "$cache/done"
echo "$cache"
