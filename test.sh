#!/usr/bin/env bash
# Installs what is missing, builds siteharvest, its tests and benchmarks with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/sanitized-tests.sh" address
