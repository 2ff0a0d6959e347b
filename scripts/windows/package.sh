#!/usr/bin/env bash
# Makes siteharvest-<version>-win64.zip (in build-win-package/, or
# SITEHARVEST_WIN_PACKAGE_DIR): the program and every DLL it loads, Qt's Windows platform
# plugin and styles, Qt's Chinese dialog texts, the public suffix list and the README with its pages (docs/).
# Unzipped anywhere, it runs with nothing else installed and keeps its files beside the
# program. It builds in a folder of its own, the program alone (no tests, no
# benchmarks), so it works on a fresh clone and leans on no other step's folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${SITEHARVEST_WIN_PACKAGE_DIR:-$root/build-win-package}
# Under CI=true warnings are errors here as in the test step, so the test step builds
# its programs in this folder on top of the program's objects.
SITEHARVEST_WIN_BUILD_DIR=$build "$here/build.sh" -DSITEHARVEST_BUILD_TESTS=OFF -DSITEHARVEST_BUILD_BENCH=OFF "$@" >&2
sdk=$(sed -n 's/^SITEHARVEST_WINDOWS_SDK:[A-Z]*=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
translations=$(sed -n 's/^SITEHARVEST_QT_TRANSLATIONS:[A-Z]*=//p' "$build/CMakeCache.txt")
suffix_list=$(sed -n 's/^SITEHARVEST_PUBLIC_SUFFIX_LIST:[A-Z]*=//p' "$build/CMakeCache.txt")
name=siteharvest-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
out=$stage/$name
mkdir -p "$out/plugins/platforms" "$out/plugins/styles" "$out/translations"

x86_64-w64-mingw32-strip -o "$out/siteharvest.exe" "$build/src/siteharvest.exe"
x86_64-w64-mingw32-strip -o "$out/siteharvest-cli.exe" "$build/src/siteharvest-cli.exe"
cp "$sdk/plugins/platforms/qwindows.dll" "$out/plugins/platforms/"
cp "$sdk"/plugins/styles/*.dll "$out/plugins/styles/"
cp "$translations/qtbase_zh_CN.qm" "$out/translations/"
cp "$suffix_list" "$out/"
cp "$root/README.md" "$out/README.md"
mkdir -p "$out/docs" && cp "$root"/docs/*.md "$root"/docs/*.png "$out/docs/"
# Qt finds its plugins and translations beside the program, not where it was built.
printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$out/qt.conf"

# Every DLL the program and its plugins import, followed through the DLLs they import
# in turn; the system's own (not found in these folders) stay out.
search=("$sdk/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")" /usr/x86_64-w64-mingw32/lib)
queue=("$out/siteharvest.exe" "$out/siteharvest-cli.exe" "$out"/plugins/*/*.dll)
declare -A seen=()
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        key=${dll,,}
        [[ -n ${seen[$key]:-} ]] && continue
        seen[$key]=1
        for dir in "${search[@]}"; do
            if [[ -f $dir/$dll ]]; then
                cp "$dir/$dll" "$out/"
                queue+=("$out/$dll")
                break
            fi
        done
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
for dll in "$out"/*.dll "$out"/plugins/*/*.dll; do x86_64-w64-mingw32-strip --strip-unneeded "$dll"; done

rm -f "$build/$name.zip"
(cd "$stage" && zip -q -r -X "$build/$name.zip" "$name")
echo "$build/$name.zip"
