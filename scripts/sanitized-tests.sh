#!/usr/bin/env bash
# Builds the tool, its tests and benchmarks with AddressSanitizer (LeakSanitizer on) +
# UndefinedBehaviorSanitizer and runs the whole suite ("address"), then builds the tests
# that involve threads with ThreadSanitizer and runs them ("thread"); both without an
# argument. Any failure or sanitizer report fails the run.
#
#   scripts/sanitized-tests.sh [address|thread]
set -euo pipefail
what=${1:-all}
case $what in
    address | thread | all) ;;
    *) echo "usage: $0 [address|thread]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

configure_and_build() { # folder sanitizers [targets...]
    local dir=$1 sanitize=$2
    shift 2
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
        -DSITEHARVEST_SANITIZE="$sanitize" -DSITEHARVEST_BUILD_TESTS=ON -DSITEHARVEST_BUILD_BENCH=ON >/dev/null
    cmake --build "$dir" ${1:+--target "$@"}
}

# The test programs that hold the suites tsan-tests.txt names: one per folder of tests/.
tsan_programs() {
    local pattern suite
    while read -r pattern; do
        suite=${pattern#^}
        suite=${suite%%\\.*}
        grep -lE "^TEST(_F|_P)?\($suite" "$root"/tests/*/*.cpp ||
            { echo "no test program holds $pattern" >&2; return 1; }
    done <"$root/scripts/tsan-tests.txt" | awk -F/ '{ print "test_" $(NF - 1) }' | sort -u
}

if [[ $what != thread ]]; then
    echo "== AddressSanitizer (with LeakSanitizer) + UndefinedBehaviorSanitizer: whole suite"
    configure_and_build "$root/build-asan" "address;undefined"
    # Leaks fail the run too; lsan.supp names the system libraries that keep memory for the
    # process's life on purpose, each with its reason.
    ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
fi
[[ $what != address ]] || exit 0

echo "== ThreadSanitizer: tests that involve threads"
programs=$(tsan_programs)
# shellcheck disable=SC2086 # one target a word
configure_and_build "$root/build-tsan" "thread" $programs
# Qt hands work between threads through locks and atomics inside libQt6Core, which is not
# built with ThreadSanitizer: its own memory would look raced. Accesses made inside such
# libraries are left out; ours are all checked, and our hand-overs mark their ends
# (platform/thread_marks.h).
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp" \
    ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -R "$(paste -sd'|' "$root/scripts/tsan-tests.txt")"
