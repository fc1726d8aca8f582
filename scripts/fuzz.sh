#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly on its seed corpus, as many at
# once as there are cores: fuzz.sh [SECONDS]   (default 20 per target)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
dir="$root/build/fuzz"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOLTRIX_WERROR=ON -DMOLTRIX_FUZZ=ON -DMOLTRIX_TESTS=OFF -DMOLTRIX_BENCH=OFF

# run_one TARGET: fuzzes one target; on a finding prints the end of its log and fails.
run_one() {
    local target=$1 name seeds work
    name=$(basename "$target")
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    work="$dir/corpus/$name"
    mkdir -p "$work"
    local args=("$work")
    [ -d "$seeds" ] && args+=("$seeds")
    echo "fuzz: $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        "${args[@]}" >"$dir/$name.log" 2>&1; then
        echo "fuzz: $name FAILED"
        tail -n 60 "$dir/$name.log"
        return 1
    fi
}
export -f run_one
export root dir seconds

targets=("$dir"/fuzz/bin/fuzz_*)
[ -x "${targets[0]}" ] || { echo "fuzz: no targets built"; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {}
echo "fuzz: all targets ran clean"
