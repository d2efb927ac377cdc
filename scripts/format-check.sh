#!/bin/sh
# Checks that every C++ source is laid out as .clang-format says, so that
# reviews talk about substance. `sh scripts/format-check.sh --fix` lays them out.
set -eu
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--fix" ]; then
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    exit 0
fi
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "format check: every source is laid out as .clang-format says"
