#!/bin/bash
# Runs every check of `make test` at once, each part into a log of its own
# ($BRAMIX_BUILD/logs/<part>.log): the tests of each architecture under Wine, each in its
# own prefix with its own persistent wineserver (started and warmed up here, outside
# ctest); the host build's tests and fuzzers; lngtool's tests; the import check; the
# executables' header stamps. A part's log is printed in full when it fails, a summary
# ends the run, and the exit status is non-zero when any part failed.
#   run-tests.sh ARCH...   the architectures whose Wine tests run (i686 x86_64)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
logs="$BRAMIX_BUILD/logs"
rm -rf "$logs"
mkdir -p "$logs"

# The copies of the tests that run as another family ("<name>_9x", "_me", "_nt4"): every
# such family is a 32-bit one.
family_copies='_(9x|me|nt4)$'

wine_part() (  # wine_part ARCH NAME CTEST-ARGS...: in a subshell of its own (its trap, its exit)
    # NAME names the part's prefix and its build folder: a part other than the build's
    # own runs in a copy of the build, as tests put files beside the test programs (the
    # template files), which a part beside it must not find.
    export BRAMIX_ARCH=$1 BRAMIX_WINEPREFIX="$BRAMIX_BUILD/wineprefix-$2"
    local build="$BRAMIX_BUILD/$2"
    if [ "$2" != "$1" ]; then
        rm -rf "$build" && cp -a "$BRAMIX_BUILD/$1" "$build" || exit 1
        # CTest's files name the build by its full path (its own results go there too).
        find "$build" \( -name CTestTestfile.cmake -o -name DartConfiguration.tcl \) \
            -exec sed -i -E "s#$BRAMIX_BUILD/$1(/|\"|\$)#$build\1#g" {} + || exit 1
    fi
    shift 2
    . "$here/wine-env.sh"
    "$here/prefix.sh" start && "$here/prefix.sh" families || exit 1
    trap '"$here/prefix.sh" stop' EXIT
    cd "$build" && ctest --output-on-failure -j "${JOBS:-2}" "$@" ${CTEST_ARGS:-}
)

names=() pids=()
start() {  # start NAME COMMAND...: one part in the background, its output in its log
    local name=$1
    shift
    (
        begin=$(date +%s)
        "$@"
        status=$?
        echo "$status $(($(date +%s) - begin))" >"$logs/$name.status"
        exit $status
    ) >"$logs/$name.log" 2>&1 </dev/null &
    names+=("$name")
    pids+=($!)
}

skipped=()
for arch in "$@"; do
    if [ "$arch" = i686 ] && [ "$BRAMIX_RUNS_32BIT" != 1 ]; then
        skipped+=("wine-i686: built, but not run: this host's kernel runs no 32-bit code (ia32 emulation is off), so Wine cannot start 32-bit programs")
        continue
    fi
    if [ "$arch" = i686 ]; then
        # The two families of the 32-bit build in prefixes (and build copies) of their own,
        # side by side: most of these tests wait on programs that run against the clock,
        # not on the cores.
        start "wine-i686" wine_part i686 i686 -E "$family_copies"
        start "wine-i686-9x" wine_part i686 i686-9x -R "$family_copies"
    elif [ "$BRAMIX_RUNS_32BIT" = 1 ] && [[ " $* " == *" i686 "* ]]; then
        # The older families are 32-bit systems: where the i686 build runs, its copies test
        # them, and the 64-bit build's copies would only repeat them.
        start "wine-$arch" wine_part "$arch" "$arch" -E "$family_copies"
    else
        start "wine-$arch" wine_part "$arch" "$arch"
    fi
done
# The checks without Wine yield the cores to the Wine parts, whose tests wait on
# programs that run against the clock (a script's pause); the fuzzers run for a fixed time.
start host nice -n 10 "$here/host-tests.sh"
start lngtool nice -n 10 bash -c 'cd "$1" && ctest --output-on-failure' lngtool "$BRAMIX_BUILD/lngtool"
start imports nice -n 10 "$here/imports/test-imports.sh"
start stamps nice -n 10 "$here/check-stamps.sh" "$@"
echo "== running at once: ${names[*]} (logs in $logs)"

failed=()
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed+=("${names[$i]}")
done
for name in "${failed[@]}"; do
    echo
    echo "==================== $name: FAILED; its log ($logs/$name.log):"
    cat "$logs/$name.log"
done
echo
echo "== summary"
for name in "${names[@]}"; do
    read -r status seconds <"$logs/$name.status" 2>/dev/null || { status=killed; seconds=?; }
    if [ "$status" = 0 ]; then result=passed; else result="FAILED ($status)"; fi
    # The last line that counts tests, where the part prints one.
    count=$(grep -E 'tests passed|passed, [0-9]+ failed|no failure' "$logs/$name.log" | tail -1)
    printf '%-12s %-12s %4ss  %s\n' "$name" "$result" "$seconds" "$count"
done
for line in "${skipped[@]}"; do echo "$line"; done
[ ${#failed[@]} = 0 ]
