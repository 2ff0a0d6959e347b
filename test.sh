#!/usr/bin/env bash
# Installs what is missing, builds siteharvest and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DSITEHARVEST_BUILD_TESTS=ON -DSITEHARVEST_BUILD_BENCH=ON
ctest --test-dir "${SITEHARVEST_BUILD_DIR:-$root/build}" --output-on-failure -j "$(nproc)"
