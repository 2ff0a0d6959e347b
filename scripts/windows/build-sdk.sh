#!/usr/bin/env bash
# Builds the Windows libraries siteharvest links (Qt qtbase, libcurl with Schannel,
# PCRE2, libpsl, libxlsxwriter, GoogleTest) from Debian's source packages with the
# MinGW-w64 cross compilers, into a folder outside the clone:
#   ${SITEHARVEST_SDK_CACHE:-/var/cache/siteharvest}/windows-sdk-<key>
# The key covers this script, the toolchain file and the versions of every source
# package and compiler, so a change of any of them builds afresh and an unchanged
# set is reused. The last line printed is the folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${SITEHARVEST_SDK_CACHE:-/var/cache/siteharvest}
jobs=${SITEHARVEST_SDK_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
sources=(qt6-base curl pcre2 libpsl libxlsxwriter)
export DEBIAN_FRONTEND=noninteractive

log() { echo "build-sdk: $*" >&2; }

# The cross compilers, Wine for the tests, and the host Qt tools (moc, rcc, uic) of the
# same Qt version, which a cross-built Qt uses instead of building its own.
"$root/scripts/install-deps.sh" "$here/packages.txt"

# Source packages come from the same archive and suites as the machine's binary ones.
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    log "adding deb-src entries"
    for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
        [[ -f $f ]] || continue
        if [[ $f == *.sources ]]; then
            sed -e 's/^Types: deb$/Types: deb-src/' "$f" >/etc/apt/sources.list.d/siteharvest-src.sources
        else
            grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/siteharvest-src.list
        fi
        break
    done
    apt-get update -qq
fi

versions() {
    for pkg in "${sources[@]}"; do
        apt-get source --print-uris -qq "$pkg" 2>/dev/null | awk '{print $2}' | grep '\.dsc$'
    done
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        libz-mingw-w64-dev googletest qt6-base-dev-tools
}
key=$({ versions; cat "${BASH_SOURCE[0]}" "$toolchain"; } | sha256sum | cut -c1-16)
prefix=$cache/windows-sdk-$key
if [[ -f $prefix/.complete ]]; then
    log "reusing $prefix"
    echo "$prefix"
    exit 0
fi

work=$cache/windows-sdk-build-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
started=$SECONDS
# A security update's source is sometimes missing from the mirror: fall back to the release's.
for pkg in "${sources[@]}"; do
    (cd "$work/src" && { apt-get source -qq "$pkg" || apt-get source -qq "$pkg/bookworm"; } >/dev/null 2>&1) ||
        { log "no source package for $pkg"; exit 1; }
done
srcdir() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n1; }

cmake_cross() { # source build [options...]
    local s=$1 b=$2
    shift 2
    cmake -S "$s" -B "$b" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DSITEHARVEST_WINDOWS_SDK="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$b.log" 2>&1 || { tail -50 "$b.log" >&2; return 1; }
    cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 || { tail -80 "$b.log" >&2; return 1; }
    cmake --install "$b" >>"$b.log" 2>&1
}

# zlib for libcurl and libxlsxwriter is Debian's MinGW build; its DLL goes beside ours.
mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig"
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$prefix/bin/" 2>/dev/null ||
    cp /usr/x86_64-w64-mingw32/bin/zlib1.dll "$prefix/bin/" 2>/dev/null || true

log "PCRE2"
cmake_cross "$(srcdir pcre2)" "$work/pcre2" -DBUILD_SHARED_LIBS=ON -DBUILD_STATIC_LIBS=OFF \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_SUPPORT_JIT=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF

log "libcurl (Schannel)"
cmake_cross "$(srcdir curl)" "$work/curl" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none

log "libxlsxwriter"
cmake_cross "$(srcdir libxlsxwriter)" "$work/xlsxwriter" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF

log "libpsl"
# Meson, as Debian builds it; only the library is needed (its psl tool does not link
# with MinGW), so it is installed by hand. No built-in list: the program loads the list
# file it ships.
cat >"$work/meson-cross.txt" <<'CROSS'
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkg-config = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
list=/usr/share/publicsuffix/public_suffix_list.dat
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig meson setup "$work/libpsl" "$(srcdir libpsl)" --cross-file "$work/meson-cross.txt" \
    --buildtype=release --default-library=shared -Druntime=no -Dbuiltin=false -Ddocs=false \
    -Dpsl_file=$list -Dpsl_distfile=$list -Dpsl_testfile=/usr/share/publicsuffix/test_psl.txt \
    >"$work/libpsl.log" 2>&1 || { tail -40 "$work/libpsl.log" >&2; exit 1; }
ninja -C "$work/libpsl" -j "$jobs" src/libpsl-5.dll >>"$work/libpsl.log" 2>&1 || { tail -40 "$work/libpsl.log" >&2; exit 1; }
cp "$work/libpsl/src/libpsl-5.dll" "$prefix/bin/"
cp "$work/libpsl/src/libpsl.dll.a" "$prefix/lib/"
cp "$work/libpsl/include/libpsl.h" "$prefix/include/"
psl_version=$(sed -n 's/^#define PSL_VERSION "\(.*\)"/\1/p' "$prefix/include/libpsl.h")
cat >"$prefix/lib/pkgconfig/libpsl.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libpsl
Description: Public Suffix List C library
Version: $psl_version
Libs: -L\${libdir} -lpsl
Libs.private: -lws2_32
Cflags: -I\${includedir}
PC

log "GoogleTest"
cmake_cross /usr/src/googletest "$work/googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

log "Qt qtbase (the long one)"
# Qt compiles Core and Gui with -O3 and the rest with -O2; here all of it is -O2, as a
# Release build of anything else. -O3 costs up to a third more compile time a file (the
# pixel drawing code most), for loops the program does not spend its time in.
qt=$(srcdir qtbase-everywhere-src)
[[ -n $qt ]] || qt=$(srcdir qt6-base)
cmake_cross "$qt" "$work/qtbase" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_jpeg=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF \
    -DINPUT_opengl=no -DFEATURE_xml=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_libpng=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF \
    -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"

# The compiler's runtime DLLs, so the tests and the package find them in one place.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$prefix/bin/"
done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$prefix/bin/"

touch "$prefix/.complete"
rm -rf "$work"
log "built in $((SECONDS - started)) s"
echo "$prefix"
