#!/usr/bin/env bash
# Builds siteharvest for 64-bit Windows with Debian's MinGW-w64 cross compilers, into
# build-win/ (or SITEHARVEST_WIN_BUILD_DIR). The Windows libraries come from
# build-sdk.sh's cache, built first when it has none, with build-sqlite.sh's SQLite on
# top, and build-libxml2.sh's libxml2. Extra arguments go to cmake.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
sdk=$("$here/build-sdk.sh" | tail -n 1)
"$here/build-sqlite.sh" "$sdk"
"$here/build-libxml2.sh" "$sdk"
build=${SITEHARVEST_WIN_BUILD_DIR:-$root/build-win}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DSITEHARVEST_WINDOWS_SDK="$sdk" "${launcher[@]}" "$@"
cmake --build "$build"
