#!/bin/sh
# Starts the program on the sample catalogue on a virtual display with the
# accessibility bus, picks the first title with the keyboard and prints the
# accessibility tree a screen reader reads; then opens the instructions with
# Alt+L and prints their window too.
#   scripts/a11y-check.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
exec dbus-run-session -- sh -c '
    Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:97 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    sleep 1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
    (cd examples && exec ../'"$build"'/orbeloH/orbelo) &
    app=$!
    sleep 3
    xdotool key Down
    sleep 1
    /usr/bin/python3 scripts/a11y-tree.py Tessivo || true
    echo
    xdotool key alt+l
    sleep 1
    /usr/bin/python3 scripts/a11y-tree.py Tessivo | sed -n "/Istruzioni/,\$p" || true
    kill $app $xvfb 2>/dev/null || true
'
