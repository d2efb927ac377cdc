#!/bin/sh
# Times the web catalogue in headless Chromium on the sample and on generated
# catalogues of 10,000 and 100,000 units (bench/web-bench.mjs says what).
#   sh bench/web-bench.sh [BUILD_FOLDER] [UNITS...]
# BUILD_FOLDER holds udtool and bench/gencatalogue (default: build); the
# browser test's packages must be installed (npm ci --prefix tests/web).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
sizes=${*:-10000 100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/udtool/udtool" html --out "$work/esempio" examples/invio.dat
node bench/web-bench.mjs /usr/bin/chromium "$work/esempio" quartiere
for units in $sizes; do
    "$build/bench/gencatalogue" "$units" "$work/invio.dat"
    "$build/udtool/udtool" html --out "$work/web" "$work/invio.dat"
    node bench/web-bench.mjs /usr/bin/chromium "$work/web"
    # Words of a few units spread through the catalogue: their rows lie in
    # many files.
    node bench/web-bench.mjs /usr/bin/chromium "$work/web" "rmee1234 97"
    rm -rf "$work/web" "$work/invio.dat"
done
