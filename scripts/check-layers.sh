#!/usr/bin/env bash
# Fails on an include that points up the layers, on Qt Gui / Widgets below the app, or
# on a Windows header or a test of the system (_WIN32) outside src/platform.
# Layers: app -> run -> engines -> harvest, keywords, update -> results, web -> text -> platform;
# page_reader (any engine's result page, knowing none) rests on platform alone and serves harvest and up;
# site_check (what each harvested site is) rests on page_reader and web and serves run and app.
# (harvest also uses results); the history (history -> results) serves run and app. Only the app, and platform/shell.cpp, may use Qt Gui.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
qt_include=$(pkg-config --variable=includedir Qt6Core 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)

declare -A allowed=(
    [platform]="platform"
    [text]="text platform"
    [web]="web text platform"
    [results]="results text platform"
    [history]="history results text platform"
    [page_reader]="page_reader platform"
    [site_check]="site_check page_reader web text platform"
    [harvest]="harvest page_reader results web text platform"
    [keywords]="keywords web text platform"
    [update]="update web text platform"
    [engines]="engines harvest page_reader keywords results web text platform"
    [run]="run engines harvest page_reader site_check history keywords results web text platform"
    [app]="app run engines harvest page_reader site_check history keywords update results web text platform"
)

failures=0
for layer in "${!allowed[@]}"; do
    # A layer's subfolders (the app's) belong to it.
    while IFS= read -r file; do
        relative=${file#"$root"/}
        while IFS= read -r line; do
            number=${line%%:*}
            text=${line#*:}
            if [[ "$text" =~ \#include[[:space:]]*\"([a-z_]+)/ ]]; then
                target=${BASH_REMATCH[1]}
                if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
                    echo "$relative:$number: $layer must not include $target/ ($text)"
                    failures=$((failures + 1))
                fi
            fi
            if [[ "$layer" != app && "$relative" != src/platform/shell.cpp &&
                  "$text" =~ \#include[[:space:]]*\<(Qt[A-Za-z]+/)?(Q[A-Za-z]*)\> ]]; then
                module=${BASH_REMATCH[1]%/}
                header=${BASH_REMATCH[2]}
                if [[ "$module" == QtGui || "$module" == QtWidgets ||
                      -e "$qt_include/QtGui/$header" || -e "$qt_include/QtWidgets/$header" ]]; then
                    echo "$relative:$number: Qt Gui or Widgets below the app ($text)"
                    failures=$((failures + 1))
                fi
            fi
        done < <(grep -n '#include' "$file")
    done < <(find "$root/src/$layer" -name '*.h' -o -name '*.cpp')
done

# Only the platform layer knows which system it runs on.
while IFS= read -r hit; do
    echo "$hit: a Windows header or _WIN32 outside src/platform"
    failures=$((failures + 1))
done < <(cd "$root" && grep -rnEi --include='*.h' --include='*.cpp' \
    '#include[[:space:]]*<(windows|winsock2?|ws2tcpip|mstcpip|winbase|winuser|winver|io|shlobj|shellapi|psapi)\.h>|_WIN32' \
    src | grep -v '^src/platform/' || true)

if ((failures)); then
    echo "$failures include(s) break the layers" >&2
    exit 1
fi
echo "Layers kept: no upward include, no Qt Gui or Widgets below the app, no Windows header outside the platform layer."
