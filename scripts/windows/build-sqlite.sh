#!/usr/bin/env bash
# Adds SQLite to the Windows libraries of build-sdk.sh, built from Debian's sqlite3 source
# package (Debian's patches applied) with the MinGW-w64 cross compiler:
#   scripts/windows/build-sqlite.sh <sdk folder>
# A layer of its own, keyed by this script and the source package's version and marked
# in the SDK folder, so adding or updating it never rebuilds Qt.
set -euo pipefail
prefix=$1
cache=$(dirname "$prefix")
jobs=${SITEHARVEST_SDK_JOBS:-$(nproc)}
export DEBIAN_FRONTEND=noninteractive

log() { echo "build-sqlite: $*" >&2; }

dsc=$(apt-get source --print-uris -qq sqlite3 2>/dev/null | awk '{print $2}' | grep '\.dsc$' || true)
key=$({ echo "$dsc"; x86_64-w64-mingw32-gcc-posix --version | head -n1; cat "${BASH_SOURCE[0]}"; } | sha256sum | cut -c1-16)
mark=$prefix/.sqlite-$key
if [[ -f $mark ]]; then
    log "reusing SQLite in $prefix"
    exit 0
fi

work=$cache/windows-sqlite-build-$key
rm -rf "$work"
mkdir -p "$work/src"
started=$SECONDS
(cd "$work/src" && { apt-get source -qq sqlite3 || apt-get source -qq sqlite3/bookworm; } >/dev/null 2>&1) ||
    { log "no source package for sqlite3"; exit 1; }
src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)

# The amalgamation (sqlite3.c) is generated on the build machine with its own compiler
# and tclsh, then compiled once for Windows.
mkdir -p "$work/host"
(cd "$work/host" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j "$jobs" sqlite3.c >make.log 2>&1) ||
    { tail -40 "$work/host/configure.log" "$work/host/make.log" >&2 2>/dev/null; exit 1; }

version=$(cat "$src/VERSION")
flags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0)
x86_64-w64-mingw32-gcc-posix "${flags[@]}" -shared "$work/host/sqlite3.c" -o "$work/sqlite3.dll" \
    -Wl,--out-implib,"$work/libsqlite3.dll.a"
mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include"
cp "$work/sqlite3.dll" "$prefix/bin/"
cp "$work/libsqlite3.dll.a" "$prefix/lib/"
cp "$work/host/sqlite3.h" "$work/host/sqlite3ext.h" "$prefix/include/"
cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC
rm -f "$prefix"/.sqlite-*
touch "$mark"
rm -rf "$work"
log "built in $((SECONDS - started)) s"
