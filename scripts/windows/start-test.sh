#!/usr/bin/env bash
# The Windows program's start test, under Wine on an X display (Xvfb), in a fresh Wine
# prefix with nothing installed:
#  1. the zip from package.sh, unzipped into a folder with a Chinese name, answers
#     --version and shows its main window;
#  2. the same folder with the program rebuilt against a loopback fake engine
#     (fake_engine.py, on a port the system picks): a main keyword typed into the window
#     brings long-tail keywords, Search lists rows and Stop stops; then every Windows
#     process is ended by force (wineserver -k), the program started again puts the
#     unsaved rows back, and Save writes them to 搜索结果N.txt beside the program. A
#     screenshot of the window goes to docs/windows_main_window.png.
#  3. the same program from the command line: `siteharvest.exe harvest` writes the rows
#     of two keywords to a CSV file and its log, its console output is read back, and bad
#     usage gives exit code 2; the console program siteharvest-cli.exe run through
#     `cmd /c` prints its progress and hands cmd its exit codes (0, and 2 for bad usage).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${SITEHARVEST_WIN_PACKAGE_DIR:-$root/build-win-package}
zip=$("$here/package.sh" | tail -n 1)
work=$(mktemp -d)
engine_pid=
restore_hosts=
cleanup() {
    [[ -n $engine_pid ]] && kill "$engine_pid" 2>/dev/null || true
    [[ -n $restore_hosts ]] && use_hosts "$search_host" "$suggest_host"
    stop_wine
    rm -rf "$work"
}
export SITEHARVEST_WINEPREFIX=$work/prefix
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
trap cleanup EXIT
start_wine
# The dialog font Qt asks for, as Windows maps it for Chinese: without Wine's own fonts
# installed Wine would pick a serif face for it.
for face in "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /t REG_SZ \
        /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done

# A value of the build's CMake cache.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

fail() {
    echo "start test: $*" >&2
    # What the screen showed, beside the build.
    import -window root "$build/start-test-failure.png" 2>/dev/null && echo "screen: $build/start-test-failure.png" >&2
    [[ -f $work/engine.log ]] && sed 's/^/engine: /' "$work/engine.log" >&2
    exit 1
}

# A window of the program, by Wine's class name for it.
wait_for_window() {
    for _ in $(seq 600); do
        local id
        id=$(xdotool search --onlyvisible --class siteharvest.exe 2>/dev/null | head -n 1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

echo "== The zip in a fresh prefix"
folder=$WINEPREFIX/drive_c/网址采集工具
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
program_dir=$(echo "$folder"/siteharvest-*-win64)
version=$(cd "$program_dir" && wine siteharvest.exe --version | tr -d '\r')
expected="siteharvest $(cached CMAKE_PROJECT_VERSION)"
[[ $version == "$expected" ]] || fail "--version said '$version', not '$expected'"
(cd "$program_dir" && exec wine siteharvest.exe) &
program=$!
window=$(wait_for_window) || fail "no main window"
sleep 2
wine taskkill /f /im siteharvest.exe >/dev/null 2>&1 || true
wait "$program" || true
echo "main window shown"

echo "== Rows from a loopback fake engine, saved"
python3 "$here/fake_engine.py" >"$work/port" 2>"$work/engine.log" &
engine_pid=$!
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
[[ -n $port ]] || fail "the fake engine did not start"
# The addresses are build constants: the program is rebuilt in the build folder with the
# fake engine's (one file each, and the link), and with its own again at the end.
use_hosts() {
    cmake -S "$root" -B "$build" -DSITEHARVEST_SEARCH_HOST="$1" -DSITEHARVEST_SUGGEST_HOST="$2" >/dev/null &&
        cmake --build "$build" --target siteharvest siteharvest-cli >/dev/null
}
search_host=$(cached SITEHARVEST_SEARCH_HOST)
suggest_host=$(cached SITEHARVEST_SUGGEST_HOST)
restore_hosts=1
use_hosts "127.0.0.1:$port" "127.0.0.1:$port"
x86_64-w64-mingw32-strip -o "$program_dir/siteharvest.exe" "$build/src/siteharvest.exe"
x86_64-w64-mingw32-strip -o "$program_dir/siteharvest-cli.exe" "$build/src/siteharvest-cli.exe"
(cd "$program_dir" && exec wine siteharvest.exe) &
program=$!
window=$(wait_for_window) || fail "no main window"
# Without a window manager nothing moves the keyboard focus but clicks: each control is
# clicked at its middle (the window's own coordinates, those of the form).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
sleep 1
click 196 240 # 编辑框3, the main keyword box
xdotool type --window "$window" --delay 50 "phone"
for _ in $(seq 200); do grep -q '/su?' "$work/engine.log" && break; sleep 0.1; done
grep -q '/su?' "$work/engine.log" || fail "no suggestion request"
sleep 1
click 176 430 # 按钮_搜索
for _ in $(seq 300); do (($(grep -c '/s?' "$work/engine.log") >= 2)) && break; sleep 0.1; done
(($(grep -c '/s?' "$work/engine.log") >= 2)) || fail "no result page requested"
sleep 2
import -window root "$work/screen.png"
x=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
click 176 464 # 按钮_停止
# The listed rows reach the journal within about a second; then everything ends by force.
journal=$program_dir/未保存的网址.txt
sleep 2
for _ in $(seq 100); do (($(wc -l <"$journal" 2>/dev/null || echo 0) >= 2)) && break; sleep 0.1; done
rows=$(wc -l <"$journal" 2>/dev/null || echo 0)
((rows >= 2)) || fail "the listed rows are not in $journal"
wineserver -k
wait "$program" 2>/dev/null || true
echo "$rows unsaved rows, every Windows process ended by force"
start_wine
(cd "$program_dir" && exec wine siteharvest.exe) &
program=$!
window=$(wait_for_window) || fail "no main window after the forced end"
sleep 2
click 224 464 # 按钮_保存
sleep 2
# "保存成功" has the focus: Enter answers it.
xdotool key Return
for _ in $(seq 100); do compgen -G "$program_dir/搜索结果*.txt" >/dev/null && break; sleep 0.1; done
saved=$(compgen -G "$program_dir/搜索结果*.txt" | head -n 1) || fail "no 搜索结果N.txt beside the program"
grep -q "^http://[a-z-]*-alpha-0-1\.example/"$'\r'"\$" "$saved" || fail "$saved lacks the rows: $(head -c 300 "$saved")"
(($(wc -l <"$saved") == rows)) || fail "$rows rows were unsaved, $(wc -l <"$saved") came back and were saved"
echo "saved $(basename "$saved") after the restart: $(wc -l <"$saved") addresses"
wine taskkill /f /im siteharvest.exe >/dev/null 2>&1 || true
wait "$program" 2>/dev/null || true

echo "== The command line, against the same fake engine"
printf 'phone\r\nphone alpha\r\n' >"$program_dir/keywords.txt"
code=0
(cd "$program_dir" && wine siteharvest.exe harvest --long-tail keywords.txt --pages 1 --out today.csv \
    --log log.txt >"$work/console.txt" 2>&1) || code=$?
((code == 0)) || fail "harvest gave $code: $(cat "$work/console.txt")"
grep -q "已写入 today.csv：4 个网址" "$work/console.txt" || fail "the console said: $(cat "$work/console.txt")"
(($(grep -c '^[0-9]*,http://' "$program_dir/today.csv") == 4)) || fail "today.csv: $(head -c 400 "$program_dir/today.csv")"
grep -q "新增 4" "$program_dir/log.txt" || fail "log.txt: $(cat "$program_dir/log.txt")"
[[ ! -e $program_dir/today.csv.part ]] || fail "today.csv.part left behind"
code=0
(cd "$program_dir" && wine siteharvest.exe harvest --long-tail keywords.txt --out today.csv --pages x \
    >"$work/console.txt" 2>&1) || code=$?
((code == 2)) || fail "bad usage gave $code: $(cat "$work/console.txt")"
grep -q -- "--pages" "$work/console.txt" || fail "bad usage said: $(cat "$work/console.txt")"
echo "harvest from the command line: 4 rows in today.csv, exit codes 0 and 2"

echo "== The console program, as cmd runs it"
code=0
(cd "$program_dir" && wine cmd /c "siteharvest-cli.exe harvest --long-tail keywords.txt --pages 1 --out cli.csv" \
    >"$work/cli.txt" 2>&1) || code=$?
((code == 0)) || fail "siteharvest-cli harvest gave $code to cmd: $(cat "$work/cli.txt")"
grep -q "已写入 cli.csv：4 个网址" "$work/cli.txt" || fail "siteharvest-cli said: $(cat "$work/cli.txt")"
code=0
(cd "$program_dir" && wine cmd /c "siteharvest-cli.exe --bogus" >"$work/cli.txt" 2>&1) || code=$?
((code == 2)) || fail "siteharvest-cli --bogus gave $code to cmd: $(cat "$work/cli.txt")"
code=0
(cd "$program_dir" && wine cmd /c "siteharvest-cli.exe" >"$work/cli.txt" 2>&1) || code=$?
((code == 2)) && grep -q "请给出命令" "$work/cli.txt" || fail "siteharvest-cli alone gave $code: $(cat "$work/cli.txt")"
echo "siteharvest-cli.exe: its progress on the console, exit codes 0 and 2 through cmd /c"

convert "$work/screen.png" -crop "800x600+$(cut -d' ' -f1 <<<"$x")+$(cut -d' ' -f2 <<<"$x")" +repage \
    "$root/docs/windows_main_window.png" 2>/dev/null || cp "$work/screen.png" "$root/docs/windows_main_window.png"
echo "start test passed"
