#!/usr/bin/env bash
# Sets up, builds a Release build and starts the game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DMOLTRIX_TESTS=OFF -DMOLTRIX_BENCH=OFF

exec "$root/build/release/moltrix" "$@"
