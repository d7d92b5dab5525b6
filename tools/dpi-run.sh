#!/bin/bash
# Runs a test program at other screen resolutions than 96 DPI, one run for each DPI given:
#   dpi-run.sh [--arch=i686|x86_64] PROGRAM.exe DPI...
# Wine reads the resolution (HKCU\Control Panel\Desktop, LogPixels) only when its server
# starts, so the runs take a prefix of their own, build/wineprefix-<arch>-dpi, made on
# first use like the project's prefix and restarted for each resolution: the tests in the
# project's prefix go on undisturbed. The program learns the resolution it should find
# from BRAMIX_TEST_DPI. Exits with the first failing run's status, after all runs.
set -u
case "${1:-}" in --arch=*) export BRAMIX_ARCH=${1#--arch=}; shift ;; esac
[ $# -ge 2 ] || { echo "usage: $0 [--arch=ARCH] PROGRAM.exe DPI..." >&2; exit 2; }
program=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
: "${BRAMIX_BUILD:=$root/build}"
export BRAMIX_BUILD
export BRAMIX_WINEPREFIX="$BRAMIX_BUILD/wineprefix-${BRAMIX_ARCH:-x86_64}-dpi"
. "$root/tools/wine-env.sh"
mkdir -p "$BRAMIX_BUILD"
# One user of the prefix at a time: each run restarts its server.
exec 9>"$WINEPREFIX.lock"
flock 9
"$root/tools/prefix.sh" ensure || exit 1

# A persistent server started apart from this script's streams, and one warm-up: Wine's
# services must not inherit the pipes of whoever runs the test (CTest waits for them).
start_server() {
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w 2>/dev/null
    setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 &
    sleep 0.5
    "$WINE" "$@" </dev/null >/dev/null 2>&1
}

status=0
for dpi in "$@"; do
    start_server reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
    start_server cmd /c exit
    echo "== $dpi DPI"
    BRAMIX_TEST_DPI=$dpi "$WINE" "$program" </dev/null
    rc=$?
    [ "$status" -ne 0 ] || status=$rc
done
"$WINESERVER" -k 2>/dev/null
exit "$status"
