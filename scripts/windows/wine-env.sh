# Sourced by the scripts that run Windows programs: a Wine prefix of our own outside the
# clone, no debug chatter, and an X display (Xvfb) when there is none, since Wine's
# windowing wants one even for programs whose Qt draws offscreen.
export WINEPREFIX=${SITEHARVEST_WINEPREFIX:-/var/cache/siteharvest/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine_xvfb_pid=
start_wine() {
    if [[ -z "${DISPLAY:-}" ]]; then
        local display=:$((90 + RANDOM % 400))
        Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        wine_xvfb_pid=$!
        export DISPLAY=$display
        for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    mkdir -p "$WINEPREFIX"
    # One wine server for all the programs of this run, kept while it lasts: each then
    # starts in a fraction of a second. Started first, since the prefix's set-up would
    # start one of its own; one already serving this prefix serves as well.
    wineserver -p 2>/dev/null || true
    wineboot -i >/dev/null 2>&1 || true
}

stop_wine() {
    wineserver -k 2>/dev/null || true
    [[ -n "$wine_xvfb_pid" ]] && kill "$wine_xvfb_pid" 2>/dev/null || true
}
