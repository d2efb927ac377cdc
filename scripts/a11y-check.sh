#!/bin/sh
# Starts the program on the sample catalogue on a virtual display with the
# accessibility bus and shows, over that bus, what a screen reader learns:
# the drop-down of the title box taking the focus, a title picked with the
# keyboard, the whole tree of the main window with its lists and values,
# the narrative read line by line with the arrow keys, the instructions
# opened with Alt+L, the software data opened with Ctrl+D, a search whose
# count is told when typing pauses, a unit chosen there, and the zoom.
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
    /usr/bin/python3 scripts/a11y-tree.py listen 5 >/tmp/a11y-start.$$ 2>&1 &
    listener=$!
    (cd examples && exec ../'"$build"'/app/orbelo) &
    app=$!
    sleep 3
    wait $listener || true
    step() { echo; echo "== $1"; }
    step "Start-up: what the title box says while the list is filled (nothing)"
    grep -i "combo\|titolo" /tmp/a11y-start.$$ || echo "(nothing)"
    rm -f /tmp/a11y-start.$$
    tree() { /usr/bin/python3 scripts/a11y-tree.py "$@" || true; }
    # What is told while the keys given are pressed, without the focus moving.
    told() {
        /usr/bin/python3 scripts/a11y-tree.py listen "$1" >/tmp/a11y-told.$$ 2>&1 &
        listening=$!
        sleep 0.5
        shift
        "$@"
        wait $listening || true
        cat /tmp/a11y-told.$$
        rm -f /tmp/a11y-told.$$
    }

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
    step "Ctrl+D: the software data, with the focus on its first box"
    xdotool key ctrl+d
    sleep 1
    tree focus
    xdotool key alt+r
    sleep 1
    # Without a window manager nothing gives the focus back to the main
    # window when a dialog closes: a click in its title box does.
    xdotool mousemove 652 182 click 1
    sleep 1
    step "Ctrl+F, typing monete: the count is told once typing pauses"
    xdotool key ctrl+f
    sleep 1
    told 3 xdotool type --delay 80 monete
    step "Enter on the result: the focus comes to the title shown"
    xdotool key Return
    sleep 1
    tree focus
    step "Ctrl++ and Ctrl+0: the size is told"
    told 2 xdotool key ctrl+plus
    told 2 xdotool key ctrl+0
    step "Alt+L: the instructions"
    xdotool key alt+l
    sleep 1
    tree | sed -n "/Istruzioni/,\$p"
    xdotool key Down Down
    sleep 1
    tree focus "Istruzioni per l'"'"'uso del programma"
    kill $app $xvfb 2>/dev/null || true
'
