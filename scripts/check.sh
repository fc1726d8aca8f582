#!/usr/bin/env bash
# Sets up, then builds and tests everything headless: a normal build, the window test under Xvfb,
# an AddressSanitizer + UndefinedBehaviorSanitizer build, and short fuzz runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/format.sh" --check

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)
# No test may hang the run: one that waits this long has failed.
timeout=300

echo "== normal build"
"$root/scripts/build.sh" "$root/build/check" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLTRIX_WERROR=ON
ctest --test-dir "$root/build/check" --output-on-failure -j "$jobs" --timeout "$timeout"

echo "== window test under Xvfb"
# Only the tests labelled xvfb need a display server; xvfb-run picks a free display number, starting
# from a random one so that two checks started at once do not both take the first free number.
# -noreset: each test is the server's only client, and a server that resets when its last client
# leaves drops a client that connects during the reset ("x11 not available" in the next test).
SDL_VIDEODRIVER=x11 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$root/build/check" --output-on-failure -L xvfb --no-tests=error --timeout "$timeout"

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DMOLTRIX_WERROR=ON \
    -DMOLTRIX_SANITIZE=ON -DMOLTRIX_BENCH=OFF
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" --timeout "$timeout"

echo "== fuzz runs"
"$root/scripts/fuzz.sh"
