#!/usr/bin/env bash
# Installs what is missing, builds siteharvest and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/install-deps.sh"
# CI builds treat warnings as errors; a user's build only shows them.
werror=OFF
[[ "${CI:-}" == true ]] && werror=ON
"$root/scripts/build.sh" -DSITEHARVEST_BUILD_TESTS=ON -DSITEHARVEST_BUILD_BENCH=ON -DSITEHARVEST_WERROR=$werror
ctest --test-dir "${SITEHARVEST_BUILD_DIR:-$root/build}" --output-on-failure -j "$(nproc)"
