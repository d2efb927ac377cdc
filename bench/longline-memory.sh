#!/bin/sh
# The peak memory of the program with one very long line in a unit: its
# title, a text field (the teacher), a narrative line. Each catalogue is the
# nine-unit sample with the line put into unit 0; the program starts and
# shows unit 0 (catalogue_bench --start-once 0) under /usr/bin/time -v,
# beside the same start on the sample alone. The goal: a peak over the
# sample's of at most twice the line, and no stall over a second.
#   longline-memory.sh BUILD_DIR [MEGABYTES]      (default 200)
set -eu
build=$1
megabytes=${2:-200}
bench="$(cd "$build" && pwd)/bench/catalogue_bench"
examples=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak() { # folder -> "seconds kilobytes"
    (cd "$1" && QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%e %M' "$bench" --start-once 0 2>&1 >/dev/null | tail -n 1)
}

mkdir "$work/sample"
cp "$examples"/* "$work/sample/"
set -- $(peak "$work/sample")
base=$2
printf '%-10s %8s %12s %12s %8s\n' "line in" "seconds" "peak MB" "over sample" "x line"
printf '%-10s %8s %12.0f\n' "(sample)" "$1" "$(echo "$base / 1024" | bc -l)"
# Line numbers in unit 0 of the sample: 1 the title, 5 the teacher, 44 the
# first narrative line.
for place in title:1 field:5 narrative:44; do
    name=${place%%:*}
    line=${place#*:}
    mkdir "$work/$name"
    cp "$examples"/* "$work/$name/"
    /usr/bin/python3 - "$work/$name/invio.dat" "$line" "$megabytes" <<'PY'
import sys
path, line, megabytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = open(path, 'rb').read().split(b'\r\n')
lines[line] = (b'lunga riga ' * (megabytes * 1000000 // 11 + 1))[: megabytes * 1000000]
open(path, 'wb').write(b'\r\n'.join(lines))
PY
    set -- $(peak "$work/$name")
    over=$(echo "($2 - $base) / 1024" | bc -l)
    printf '%-10s %8s %12.0f %12.0f %8.2f\n' "$name" "$1" "$(echo "$2 / 1024" | bc -l)" "$over" \
        "$(echo "$over / $megabytes" | bc -l)"
    rm -rf "$work/$name"
done
