#!/usr/bin/env bash
# Builds the Debian package and checks it: the desktop entry and the metainfo validate,
# groff reads the man page without a remark, lintian reports no error, the package
# installs with apt-get, the installed program answers --version, and the package
# removes cleanly. Needs root (apt-get).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SITEHARVEST_PACKAGE_DIR:-$root/build-package}
export SITEHARVEST_PACKAGE_DIR=$build DEBIAN_FRONTEND=noninteractive

echo "== Building the package"
"$root/scripts/package.sh"
deb=$(ls "$build"/siteharvest_*.deb)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

echo "== Validating the desktop entry and the metainfo"
# It exits 0 on warnings and hints; any remark fails here.
remarks=$(desktop-file-validate "$unpacked"/usr/share/applications/*.desktop 2>&1) || true
[[ -z "$remarks" ]] || { echo "desktop-file-validate: $remarks"; exit 1; }
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml

echo "== The man page"
# lintian only warns of what groff reports (a text line starting with a dot reads as an
# unknown macro and vanishes from the page); here any report fails.
remarks=$(zcat "$unpacked"/usr/share/man/man1/siteharvest.1.gz | groff -man -ww -z -K utf8 -Tutf8 2>&1) || true
[[ -z "$remarks" ]] || { echo "groff: $remarks"; exit 1; }

echo "== lintian"
lintian --fail-on error --allow-root "$deb"

echo "== Installing"
(cd "$build" && apt-get install -y -qq "./$(basename "$deb")")
version=$(/usr/bin/siteharvest --version)
echo "$version"
expected=$(dpkg-deb -f "$deb" Version)
[[ "$version" == "siteharvest ${expected%-*}" ]] || { echo "installed siteharvest says '$version', package is $expected"; exit 1; }

echo "== Removing"
apt-get purge -y -qq siteharvest
if dpkg-query -W -f='${Status}\n' siteharvest 2>/dev/null | grep -q installed; then
    echo "siteharvest is still installed"; exit 1
fi
left=()
while read -r file; do
    [[ -e "/$file" && ! -d "/$file" ]] && left+=("/$file")
done < <(cd "$unpacked" && find . -type f | sed 's|^\./||')
if ((${#left[@]})); then
    echo "left behind after removal: ${left[*]}"; exit 1
fi
echo "package OK: $(basename "$deb")"
