#!/bin/sh
# Runs the Orca screen reader beside the program on a virtual display and
# prints what Orca says at each step, the keys sent as a user would press
# them. Needs orca, speech-dispatcher and espeak-ng (Debian packages); the
# speech goes to ALSA's null device and Orca's words are read from its debug
# log. Orca will not start while another Orca of the same user runs.
#   scripts/orca-check.sh [build-dir]
#   ORCA_LOG=FILE scripts/orca-check.sh   also keeps Orca's whole log
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
if ! command -v orca >/dev/null || ! command -v speech-dispatcher >/dev/null; then
    echo "orca-check: needs orca, speech-dispatcher and espeak-ng" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'if [ -n "${ORCA_LOG:-}" ]; then cp "$work/orca.out" "$ORCA_LOG"; fi; rm -rf "$work"' EXIT
mkdir -p "$work/home/.config/speech-dispatcher" "$work/run"
chmod 700 "$work/run"
cat >"$work/home/.config/speech-dispatcher/speechd.conf" <<'EOF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
EOF
cp -r "$root/examples" "$work/catalogue"
cp -r "$root/examples" "$work/incomplete"
rm "$work/incomplete/area.dat"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export WORK="$work" BUILD="$build"
dbus-run-session -- sh -c '
    Xvfb :95 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:95 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    sleep 1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
    orca --debug-file="$WORK/orca.out" >/dev/null 2>&1 &
    orca=$!
    sleep 6
    step() { echo "$(date +%H:%M:%S.%N) == $1" >>"$WORK/steps"; }
    keys() { xdotool key --delay 300 "$@"; sleep 1.5; }
    words() { xdotool type --delay 150 "$1"; sleep 2.5; }
    orbelo() { (cd "$WORK/$1" && exec "$BUILD/app/orbelo" 2>>"$WORK/program.err"); }

    step "The program starts in a folder without area.dat"
    orbelo incomplete &
    app=$!
    sleep 5
    step "Enter on the message"
    keys Return
    wait $app || true

    step "The program starts on the sample catalogue"
    orbelo catalogue &
    app=$!
    sleep 5
    step "Down, Down: the next titles"
    keys Down
    keys Down
    step "Where am I (KP_Enter)"
    keys KP_Enter
    sleep 2
    step "Ctrl+D: the software data"
    keys ctrl+d
    step "Tab, Tab"
    keys Tab
    keys Tab
    step "Alt+R closes it"
    keys alt+r
    # Without a window manager nothing gives the focus back to the main
    # window when a dialog closes: a click in its title box does.
    xdotool mousemove 652 182 click 1
    sleep 1
    step "Ctrl+F, typing monete, a pause"
    keys ctrl+f
    words monete
    step "Ctrl+A, typing zzzz, a pause"
    keys ctrl+a
    words zzzz
    step "Ctrl+A, typing lettura, a pause, Down, Return"
    keys ctrl+a
    words lettura
    keys Down
    step "Return: the unit is shown, the focus in its title box"
    keys Return
    # Loading a unit changes some fifty controls at once; give the reader
    # the time to catch up before the next key.
    sleep 2
    step "Ctrl+F: back to the results; Escape"
    keys ctrl+f
    keys Escape
    step "A click in the narrative; Ctrl+Home, Down, Ctrl+End, Up"
    xdotool mousemove 494 547 click 1
    sleep 1
    keys ctrl+Home
    keys Down
    keys ctrl+End
    keys Up
    step "Ctrl++, Ctrl+-, Ctrl+0"
    keys ctrl+plus
    keys ctrl+minus
    keys ctrl+0
    step "Alt+L: the instructions; Down, Ctrl+End, Escape, Alt+F4"
    keys alt+l
    keys Down
    keys ctrl+End
    keys Escape
    keys alt+F4
    step "end"
    kill $app 2>/dev/null || true
    sleep 1
    kill $orca $xvfb 2>/dev/null || true
' 2>/dev/null

# Orca's words and the steps, in the order of their times.
python3 - "$work/orca.out" "$work/steps" <<'EOF'
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
said = re.findall(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?[\[{]", log, re.M | re.S)
lines = [(t, "   " + " ".join(text.split())) for t, text in said]
for line in open(sys.argv[2], encoding="utf-8"):
    t, _, step = line.rstrip("\n").partition(" ")
    lines.append((t, step))
for _, text in sorted(lines, key=lambda l: l[0]):
    print(text)
EOF
