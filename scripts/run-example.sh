#!/bin/sh
# Installs what is needed, builds the program and starts it on the sample
# catalogue in examples/. Without a display it says how to try it instead.
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh
cmake -S . -B build
cmake --build build --parallel 2 --target orbelo udtool
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'TEXT'
Non c'è uno schermo (DISPLAY e WAYLAND_DISPLAY sono vuote): il programma non
può aprire le sue finestre. Per provarlo qui:
  - su uno schermo virtuale, con una fotografia delle finestre in schermo.png:
      xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
        'build/app/orbelo examples & sleep 3; import -window root schermo.png; kill $!'
  - come catalogo web, da aprire con un browser (/tmp/catalogo/index.html):
      build/udtool/udtool html --out /tmp/catalogo examples/invio.dat

There is no display (DISPLAY and WAYLAND_DISPLAY are not set): the program
cannot open its windows. To try it here:
  - on a virtual display, with a screenshot of the windows in schermo.png:
      xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
        'build/app/orbelo examples & sleep 3; import -window root schermo.png; kill $!'
  - as a web catalogue, to open in a browser (/tmp/catalogo/index.html):
      build/udtool/udtool html --out /tmp/catalogo examples/invio.dat
TEXT
    exit 1
fi
exec build/app/orbelo examples
