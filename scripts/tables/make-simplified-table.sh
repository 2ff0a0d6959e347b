#!/usr/bin/env bash
# Regenerates src/platform/simplified_table.inc from the machine's ICU.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O2 "$here/make_simplified_table.cpp" -o "$tool/make" $(pkg-config --cflags --libs icu-i18n icu-uc)
"$tool/make" >"$root/src/platform/simplified_table.inc"
