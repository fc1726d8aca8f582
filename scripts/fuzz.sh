#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly on its seed corpus:
# fuzz.sh [SECONDS]   (default 20 per target)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
dir="$root/build/fuzz"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOLTRIX_WERROR=ON -DMOLTRIX_FUZZ=ON -DMOLTRIX_TESTS=OFF -DMOLTRIX_BENCH=OFF

shopt -s nullglob
targets=("$dir"/fuzz/bin/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets built"; exit 1; }
for target in "${targets[@]}"; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    work="$dir/corpus/$name"
    mkdir -p "$work"
    echo "fuzz: $name for ${seconds}s"
    args=("$work")
    [ -d "$seeds" ] && args+=("$seeds")
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        "${args[@]}" >"$dir/$name.log" 2>&1 || { tail -n 60 "$dir/$name.log"; exit 1; }
done
echo "fuzz: all targets ran clean"
