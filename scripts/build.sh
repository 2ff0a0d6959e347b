#!/usr/bin/env bash
# Configures and builds the project into ./build (extra arguments go to cmake).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SITEHARVEST_BUILD_DIR:-$root/build}
# ccache, when the machine has it, makes a rebuild of unchanged sources cheap.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" "$@"
cmake --build "$build"
