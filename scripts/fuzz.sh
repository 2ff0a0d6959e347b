#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan into ./build-fuzz and runs each
# for the given time (default 600 s), two at a time, each on a scratch copy of its seed
# corpus in fuzz/corpus/<target>/. A target stops at its first crash; the others go on.
# One summary line per target at the end; the exit status is 1 when any target failed.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
#
# SITEHARVEST_FUZZ_BUILD_DIR overrides the build directory. Each run keeps its log, the
# corpus it grew and any crashing input under <build>/fuzz-runs/<target>/.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SITEHARVEST_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift $(($# > 0 ? 1 : 0))
jobs=2

if [[ $# -gt 0 ]]; then
    targets=("$@")
else
    targets=()
    for source in "$root"/fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSITEHARVEST_FUZZ=ON "-DSITEHARVEST_SANITIZE=address;undefined" \
    -DSITEHARVEST_BUILD_TESTS=OFF -DSITEHARVEST_BUILD_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" -j"$jobs" --target "${targets[@]}" || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs one target and writes "<status> <seconds> <runs>" to its result file.
run_target() {
    local name=$1
    local work=$build/fuzz-runs/$name
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$root/fuzz/corpus/$name"/* "$work/corpus/" 2>/dev/null
    local started=$SECONDS
    "$build/fuzz/$name" "$work/corpus" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 >"$work/log" 2>&1
    local status=$?
    local runs
    runs=$(grep -o 'Done [0-9]* runs' "$work/log" | grep -o '[0-9]*' | tail -n1)
    [[ -n $runs ]] || runs=$(grep -o '^#[0-9]*' "$work/log" | tail -n1 | tr -d '#')
    echo "$status $((SECONDS - started)) ${runs:-0}" >"$work/result"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time; logs in $build/fuzz-runs/"
for name in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do
        wait -n
    done
    run_target "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
    work=$build/fuzz-runs/$name
    read -r status elapsed runs <"$work/result"
    if [[ $status -eq 0 ]]; then
        printf '%-22s clean for %s s (%s runs, %s corpus files)\n' "$name" "$elapsed" "$runs" \
            "$(find "$work/corpus" -type f | wc -l)"
    else
        failed=1
        reason=$(grep -m1 -E 'ERROR: |invariant failed|runtime error|Timeout|out-of-memory' "$work/log")
        printf '%-22s FAILED after %s s: %s; input: %s\n' "$name" "$elapsed" "${reason:-exit status $status}" \
            "$(find "$work/artifacts" -type f | head -n1)"
    fi
done
exit "$failed"
