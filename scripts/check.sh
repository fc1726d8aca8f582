#!/usr/bin/env bash
# Sets up, then builds and tests everything headless: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and short fuzz runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/format.sh" --check

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)

echo "== normal build"
"$root/scripts/build.sh" "$root/build/check" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLTRIX_WERROR=ON
ctest --test-dir "$root/build/check" --output-on-failure -j "$jobs"

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DMOLTRIX_WERROR=ON \
    -DMOLTRIX_SANITIZE=ON -DMOLTRIX_BENCH=OFF
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs"

echo "== fuzz runs"
"$root/scripts/fuzz.sh"
