#!/bin/bash
# Makes, starts and stops the project's Wine prefix.
#   prefix.sh ensure   make the prefix if it is missing (throwaway HOME, null graphics driver)
#   prefix.sh start    ensure, then a persistent wineserver, one warm-up run and the
#                      desktop process, each detached from the caller's streams
#   prefix.sh stop     end the prefix's server and services
#   prefix.sh families register the Windows version of every "<name>_9x.exe" / "<name>_me.exe" /
#                      "<name>_nt4.exe" test copy
set -e
. "$(dirname "$0")/wine-env.sh"

ensure() {
    if [ ! -f "$WINEPREFIX/.bramix-ready" ]; then
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        local home; home=$(mktemp -d)
        # The new prefix links Desktop and Documents into HOME: keep that HOME throwaway.
        HOME="$home" "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
        "$WINESERVER" -w || true
        # Replace the links into HOME by real folders inside the prefix.
        for d in "$WINEPREFIX"/drive_c/users/*/; do
            for f in "$d"*; do
                if [ -L "$f" ]; then rm -f "$f"; mkdir -p "$f"; fi
            done
        done
        rm -rf "$home"
        cat > "$WINEPREFIX/bramix.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"
REG
        "$WINE" regedit /S 'Z:'"$(echo "$WINEPREFIX/bramix.reg" | tr / '\\')" >/dev/null 2>&1 </dev/null
        "$WINESERVER" -w || true
        touch "$WINEPREFIX/.bramix-ready"
    fi
}

families() {
    local reg="$WINEPREFIX/families.reg" f n
    echo "REGEDIT4" > "$reg"
    for f in $(find "$BRAMIX_BUILD" -name '*_9x.exe' -o -name '*_me.exe' -o -name '*_nt4.exe' 2>/dev/null | grep -v wineprefix); do
        n=$(basename "$f")
        printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s]\n"Version"="%s"\n' "$n" \
            "$(case "$n" in *_9x.exe) echo win98;; *_nt4.exe) echo nt40;; *) echo winme;; esac)" >> "$reg"
    done
    "$WINE" regedit /S 'Z:'"$(echo "$reg" | tr / '\\')" >/dev/null 2>&1 </dev/null
}

start() {
    ensure
    # Detached, every stream on /dev/null: Wine's services must not inherit ctest's pipes.
    setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 &
    sleep 0.5
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
    # The desktop process, detached likewise: started by the first window of a test, it
    # would inherit that test's output and hold one of ctest's lanes until the server ends.
    if ! desktop_running; then
        setsid "$WINE" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
        local waited=0
        until desktop_running || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
    fi
}

# Whether this prefix's desktop process runs (its environment names the prefix).
desktop_running() {
    local pid
    for pid in $(pgrep -f 'explorer.exe /desktop' 2>/dev/null); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    return 1
}

case "$1" in
    ensure) ensure ;;
    start) start ;;
    stop) "$WINESERVER" -k 2>/dev/null || true ;;
    families) families ;;
    *) echo "usage: $0 ensure|start|stop|families" >&2; exit 2 ;;
esac
