#!/bin/sh
# Installs what is needed, builds the program and starts it on the sample
# catalogue in examples/.
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh
cmake -S . -B build
cmake --build build --parallel 2 --target orbelo
cd examples
exec ../build/orbeloH/orbelo
