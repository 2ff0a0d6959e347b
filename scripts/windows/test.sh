#!/usr/bin/env bash
# Builds the Windows program and its whole test suite, and runs the suite under Wine:
# the same tests as on Debian, against the same loopback test servers.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
"$here/build.sh" -DSITEHARVEST_BUILD_TESTS=ON -DSITEHARVEST_BUILD_BENCH=OFF
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
start_wine
trap stop_wine EXIT
ctest --test-dir "${SITEHARVEST_WIN_BUILD_DIR:-$root/build-win}" --output-on-failure -j "$(nproc)"
