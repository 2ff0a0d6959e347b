#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR, compares the installed files with the list
# below, runs the installed program's --version and validates the desktop entry and
# the AppStream metainfo. Usage: check_install_tree.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null

source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
doc_pages=$(cd "$source_root/docs" && ls *.md *.png | sed 's|^|usr/share/doc/siteharvest/docs/|')
expected=$(sort <<LIST
$doc_pages
usr/bin/siteharvest
usr/share/applications/$id.desktop
usr/share/doc/siteharvest/README.md
usr/share/icons/hicolor/256x256/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/siteharvest.1.gz
usr/share/metainfo/$id.metainfo.xml
LIST
)
actual=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [[ "$actual" != "$expected" ]]; then
    echo "The installed files differ from the expected list (< expected, > installed):"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi

version=$("$dest/usr/bin/siteharvest" --version)
[[ "$version" =~ ^siteharvest\ [0-9]+(\.[0-9]+)+$ ]] || { echo "unexpected --version output: $version"; exit 1; }

# A saved page read by the installed program, with no display to open a window on.
page=$(mktemp)
trap 'rm -rf "$dest" "$page"' EXIT
printf '<li class="b_algo"><h2><a href="https://x.example/">X</a></h2></li>' >"$page"
read_out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dest/usr/bin/siteharvest" --read-page "$page" --engine bing)
[[ "$read_out" == $'页面类别：有结果\n1\thttp://x.example/\tX\thttps://x.example/' ]] ||
    { echo "unexpected --read-page output: $read_out"; exit 1; }
# The command-line harvest, with no display either: its usage, and bad usage's exit code.
env -u DISPLAY -u WAYLAND_DISPLAY "$dest/usr/bin/siteharvest" harvest --help | grep -q -- '--only-new' ||
    { echo "siteharvest harvest --help lacks --only-new"; exit 1; }
code=0
env -u DISPLAY -u WAYLAND_DISPLAY "$dest/usr/bin/siteharvest" harvest --pages x 2>/dev/null || code=$?
((code == 2)) || { echo "siteharvest harvest with bad usage gave $code, not 2"; exit 1; }

for size in 48 256; do
    png="$dest/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    [[ "$(file -b "$png")" == "PNG image data, $size x $size,"* ]] || { echo "not a $size px PNG: $(file -b "$png")"; exit 1; }
done

missing=()
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if command -v desktop-file-validate >/dev/null; then
    # It exits 0 on warnings and hints; any remark fails here.
    remarks=$(desktop-file-validate "$dest/usr/share/applications/$id.desktop" 2>&1) || true
    [[ -z "$remarks" ]] || { echo "desktop-file-validate: $remarks"; exit 1; }
fi
command -v appstreamcli >/dev/null && appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml"
if ((${#missing[@]})); then
    echo "SKIPPED: the file list matches, but ${missing[*]} is not installed (Debian packages desktop-file-utils, appstream)"
    exit 77
fi
echo "install tree OK"
