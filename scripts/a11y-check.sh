#!/bin/sh
# Starts the program on the sample catalogue on a virtual display with the
# accessibility bus and shows, over that bus, what a screen reader learns:
# the drop-down of the title box taking the focus, a title picked with the
# keyboard, the whole tree of the main window with its lists and values,
# the narrative read line by line with the arrow keys, and the instructions
# opened with Alt+L.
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
    (cd examples && exec ../'"$build"'/app/orbelo) &
    app=$!
    sleep 3
    tree() { /usr/bin/python3 scripts/a11y-tree.py "$@" || true; }
    step() { echo; echo "== $1"; }

    step "Alt+Down on the title box: the list takes the focus"
    xdotool key alt+Down
    sleep 1
    tree focus
    step "Down, Return: the second title is picked"
    xdotool key Down Return
    sleep 1
    tree focus
    step "The main window as a reader sees it"
    tree
    step "The narrative, read with the arrow keys"
    tree grab "Narrazione descrittiva"
    # The window stands centred on the 1024 x 768 screen: a click in the
    # narrative, as a user would, in case the reader could not move there.
    xdotool mousemove 494 547 click 1
    xdotool key ctrl+Home
    sleep 1
    tree focus "Narrazione descrittiva"
    xdotool key Down
    sleep 1
    tree focus "Narrazione descrittiva"
    xdotool key Down
    sleep 1
    tree focus "Narrazione descrittiva"
    xdotool key ctrl+End
    sleep 1
    tree focus "Narrazione descrittiva"
    step "Alt+L: the instructions"
    xdotool key alt+l
    sleep 1
    tree | sed -n "/Istruzioni/,\$p"
    xdotool key Down Down
    sleep 1
    tree focus "Istruzioni per l'"'"'uso del programma"
    kill $app $xvfb 2>/dev/null || true
'
