#!/bin/sh
# Installs the Debian packages that building, testing and trying the program
# need: compiler and CMake, Qt 6 Widgets, GoogleTest, a virtual display for
# screenshots, and the fonts the windows are drawn with; simdjson is only
# the yardstick of udtool add in bench/.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    build-essential cmake make g++ clang-format \
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev \
    libgtest-dev nlohmann-json3-dev libsimdjson-dev \
    fonts-liberation2 fonts-dejavu-core \
    clang libclang-rt-14-dev \
    chromium \
    xvfb xauth x11-apps imagemagick dbus poppler-utils \
    at-spi2-core python3-gi gir1.2-atspi-2.0 xdotool \
    file lintian desktop-file-utils appstream man-db
# Node.js and npm drive Chromium in the web catalogue's browser test; a
# Node.js installed otherwise, with its own npm, is kept.
if ! command -v npm >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends nodejs npm
fi
