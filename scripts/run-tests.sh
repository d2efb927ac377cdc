#!/bin/sh
# Installs what is needed, builds the program and its tests, and runs them.
#   scripts/run-tests.sh             the normal build
#   scripts/run-tests.sh --sanitize  with AddressSanitizer and UBSan
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh
# The browser test's packages, exactly as tests/web/package-lock.json lists
# them; installed again only when that list changes.
if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json; then
    npm ci --prefix tests/web --no-audit --no-fund
    cp tests/web/package-lock.json tests/web/node_modules/.installed-lock.json
fi

dir=build
options=""
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    options="-DORBELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

# shellcheck disable=SC2086
cmake -S . -B "$dir" $options
cmake --build "$dir" --parallel 2
cd "$dir"
ctest --output-on-failure --timeout 300
