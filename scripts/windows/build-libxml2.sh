#!/usr/bin/env bash
# Adds libxml2 (its HTML parser reads result pages) to the Windows libraries of
# build-sdk.sh, built from Debian's libxml2 source package (Debian's patches applied)
# with the MinGW-w64 cross compiler:
#   scripts/windows/build-libxml2.sh <sdk folder>
# A layer of its own, keyed by this script, the toolchain file and the source package's
# version and marked in the SDK folder, so adding or updating it never rebuilds Qt.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
prefix=$1
cache=$(dirname "$prefix")
jobs=${SITEHARVEST_SDK_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
export DEBIAN_FRONTEND=noninteractive

log() { echo "build-libxml2: $*" >&2; }

dsc=$(apt-get source --print-uris -qq libxml2 2>/dev/null | awk '{print $2}' | grep '\.dsc$' || true)
key=$({ echo "$dsc"; x86_64-w64-mingw32-gcc-posix --version | head -n1; cat "${BASH_SOURCE[0]}" "$toolchain"; } |
    sha256sum | cut -c1-16)
mark=$prefix/.libxml2-$key
if [[ -f $mark ]]; then
    log "reusing libxml2 in $prefix"
    exit 0
fi

work=$cache/windows-libxml2-build-$key
rm -rf "$work"
mkdir -p "$work/src"
started=$SECONDS
(cd "$work/src" && { apt-get source -qq libxml2 || apt-get source -qq libxml2/bookworm; } >/dev/null 2>&1) ||
    { log "no source package for libxml2"; exit 1; }
src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libxml2-*' | head -n1)

# Only what the reader needs: the parsers and the tree. Pages come to it as UTF-8, so it
# needs no iconv or ICU; no network, compression, Python or programs.
cmake -S "$src" -B "$work/build" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DSITEHARVEST_WINDOWS_SDK="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=ON -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
    -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_THREADS=ON \
    >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || { tail -60 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >>"$work/build.log" 2>&1 || { tail -20 "$work/build.log" >&2; exit 1; }
version=$(sed -n 's/.*LIBXML_DOTTED_VERSION "\(.*\)".*/\1/p' "$prefix/include/libxml2/libxml/xmlversion.h" | head -n1)
cat >"$prefix/lib/pkgconfig/libxml-2.0.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libXML
Description: libXML library version2.
Version: $version
Libs: -L\${libdir} -lxml2
Cflags: -I\${includedir}/libxml2
PC
rm -f "$prefix"/.libxml2-*
touch "$mark"
rm -rf "$work"
log "built in $((SECONDS - started)) s"
