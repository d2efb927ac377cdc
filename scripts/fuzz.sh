#!/bin/sh
# Builds the fuzz targets of the catalogue routines with clang (libFuzzer,
# AddressSanitizer, UBSan) and runs each for the given number of seconds
# (default 20), starting from the seed files in tests/fuzz/seeds (catalogues)
# and tests/fuzz/seeds-json (units files).
#   scripts/fuzz.sh [SECONDS]
# A crash, hang, leak or sanitizer report stops the run with the input that
# caused it saved in build-fuzz/findings/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DORBELO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --parallel 2 >build-fuzz/build.log 2>&1 || { tail -n 30 build-fuzz/build.log; exit 1; }
# The inputs go through files: memory-backed ones where there are.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
mkdir -p build-fuzz/findings
failed=0
targets="linereader titleindex recordreader catalogscan optionvalue recordwriter unitjson websearch"
for target in $targets; do
    corpus=$(pwd)/build-fuzz/corpus/$target
    mkdir -p "$corpus"
    # Units files start from exports; every other target from catalogues.
    if [ "$target" = unitjson ]; then
        cp tests/fuzz/seeds-json/* "$corpus"/
    else
        cp tests/fuzz/seeds/* "$corpus"/
    fi
    echo "fuzzing $target for ${seconds}s"
    if ! build-fuzz/tests/fuzz/fuzz_$target "$corpus" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/$target- >build-fuzz/fuzz-$target.log 2>&1; then
        echo "fuzz_$target found a fault:"
        tail -n 40 build-fuzz/fuzz-$target.log
        failed=$((failed + 1))
    else
        grep -E "stat::number_of_executed_units" build-fuzz/fuzz-$target.log || true
    fi
done
echo "$(($(echo $targets | wc -w) - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
