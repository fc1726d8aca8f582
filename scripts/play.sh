#!/usr/bin/env bash
# Sets up, builds a Release build and starts the game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DMOLTRIX_TESTS=OFF -DMOLTRIX_BENCH=OFF

game="$root/build/release/moltrix"
if [ ! -x "$game" ]; then
    echo "play: the libraries and tools are built, but the game application does not exist yet;"
    echo "play: there is nothing to start. Run scripts/check.sh to build and test what exists."
    exit 1
fi
exec "$game" "$@"
