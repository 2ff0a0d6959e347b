#!/usr/bin/env bash
# Builds a Release binary and the Debian package siteharvest_<version>-1_<arch>.deb in
# its own build folder (build-package/, or SITEHARVEST_PACKAGE_DIR). Extra arguments go
# to cmake. Dependencies are computed by dpkg-shlibdeps; the version is the project's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SITEHARVEST_PACKAGE_DIR:-$root/build-package}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Debian's hardening flags, as a package build would use them; -g is left out, since the
# package ships a stripped binary.
flags() {
    local words
    read -ra words <<<"$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1")"
    for word in "${words[@]}"; do [[ "$word" == -g ]] || printf '%s ' "$word"; done
}
# Plain compiles, as a distribution builds: no precompiled headers, so a program file that lacks
# an include of its own does not build, and GCC 12 keeps the warnings the precompiled
# builds leave out. Under CI=true warnings are errors here too.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
    -DCMAKE_C_FLAGS="$(flags CPPFLAGS)$(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS)$(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DSITEHARVEST_BUILD_TESTS=OFF -DSITEHARVEST_BUILD_BENCH=OFF -DSITEHARVEST_FUZZ=OFF -DSITEHARVEST_SANITIZE= \
    -DSITEHARVEST_DEBIAN_PACKAGE=ON "$@"
cmake --build "$build"
rm -f "$build"/siteharvest_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/siteharvest_*.deb
