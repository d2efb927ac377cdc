#!/bin/sh
# Starts the program as a user would, in a copy of the sample catalogue's
# folder, on the X display of the environment, and checks that its main
# window opens, that no error report does, and that the catalogue is left
# as it was. The command that starts it is given, its paths absolute:
#   xvfb-run -a sh scripts/program-smoke.sh "$PWD/build/app/orbelo"
#   xvfb-run -a sh scripts/program-smoke.sh wine "$PWD/build-win-qt/app/orbelo.exe"
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/esempio"
cp examples/* "$work/esempio/"

(cd "$work/esempio" && exec "$@") >"$work/log" 2>&1 &
pid=$!
status=1
# A cold wine takes a while to start its first program.
for _ in $(seq 90); do
    if xdotool search --onlyvisible --name "^U\.D\. per aluni" >/dev/null 2>&1; then
        status=0
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
done
sleep 2
# Error reports are captioned with the application's name.
if xdotool search --onlyvisible --name "^Tessivo$" >/dev/null 2>&1; then
    echo "program-smoke: the program showed an error report" >&2
    status=1
fi
if [ "$status" -ne 0 ]; then
    if kill -0 "$pid" 2>/dev/null; then
        echo "program-smoke: the program runs, but no window named \"U.D. per aluni…\" is shown on $DISPLAY" >&2
        xdotool search --name . getwindowname %@ 2>/dev/null | sed 's/^/program-smoke: a window: /' >&2 || true
    else
        echo "program-smoke: the program ended without showing its window" >&2
    fi
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
for file in examples/*; do
    if ! cmp -s "$file" "$work/esempio/$(basename "$file")"; then
        echo "program-smoke: $(basename "$file") changed" >&2
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    cat "$work/log" >&2
    exit 1
fi
echo "program-smoke: the main window opened on the sample catalogue"
