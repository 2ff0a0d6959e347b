#!/usr/bin/env bash
# Installs what is missing, builds siteharvest and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DSITEHARVEST_BUILD_TESTS=OFF -DSITEHARVEST_BUILD_BENCH=OFF
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "siteharvest is built (build/src/siteharvest) but needs a graphical display: DISPLAY and WAYLAND_DISPLAY are not set." >&2
    exit 1
fi
exec "${SITEHARVEST_BUILD_DIR:-$root/build}/src/siteharvest"
