#!/bin/bash
# The import check: the checker must flag each kind of fault in a probe program built here
# with the cross compilers, and pass the clean probe; then both built executables must
# import only what their oldest target systems export. Reads files only: no Wine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build="${BRAMIX_BUILD:-$here/../../build}"
check="$here/check_imports.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

result() {  # result NAME OK
    if [ "$2" = 1 ]; then passed=$((passed + 1)); echo "ok: $1"
    else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

# expect NAME STATUS EXE PATTERN...: the checker's exit status and lines that its output must hold.
expect() {
    local name=$1 status=$2 exe=$3 ok=1 line
    shift 3
    python3 "$check" "$exe" >"$work/out" 2>&1
    [ $? = "$status" ] || ok=0
    for line in "$@"; do grep -qF -- "$line" "$work/out" || ok=0; done
    [ $ok = 1 ] || sed 's/^/    /' "$work/out"
    result "$name" $ok
}

echo "== imports: probes"
for arch in i686 x86_64; do
    cc=$arch-w64-mingw32-gcc
    if ! command -v "$cc" >/dev/null; then result "$arch probes: no $cc" 0; continue; fi
    build_probe() {  # build_probe NAME FLAGS...
        local name=$1; shift
        "$cc" -Wall -Wextra -Werror -Os -s -o "$work/$arch-$name.exe" "$here/probes/probe.c" "$@" \
            >"$work/cc.log" 2>&1 || { cat "$work/cc.log"; return 1; }
    }
    if build_probe clean; then
        expect "$arch: a probe importing only old functions passes" 0 "$work/$arch-clean.exe" "all from system-only DLLs and exported by"
    else result "$arch: clean probe builds" 0; fi
    if build_probe newer -DPROBE_NEWER; then
        if [ $arch = i686 ]; then
            expect "$arch: GetTickCount64 is reported for Windows 95 and NT 4.0" 1 "$work/$arch-newer.exe" \
                "KERNEL32.dll!GetTickCount64: not exported by Windows 95" \
                "KERNEL32.dll!GetTickCount64: not exported by Windows NT 4.0"
        else
            expect "$arch: GetTickCount64 is reported for 64-bit Windows" 1 "$work/$arch-newer.exe" \
                "KERNEL32.dll!GetTickCount64: not exported by 64-bit Windows (NT 4.0 and x64 entries)"
        fi
    else result "$arch: GetTickCount64 probe builds" 0; fi
    if build_probe unlisted -DPROBE_UNLISTED -lwinmm; then
        expect "$arch: an import from a DLL without a list is reported" 1 "$work/$arch-unlisted.exe" \
            "!timeGetTime: no export list of"
    else result "$arch: unlisted-DLL probe builds" 0; fi
    if build_probe version -DPROBE_PROGRAM_FOLDER -lversion; then
        expect "$arch: an import from VERSION.dll, which the loader takes from the program folder first, is reported" 1 \
            "$work/$arch-version.exe" "VERSION.dll: the loader takes it from the program folder first"
    else result "$arch: VERSION.dll probe builds" 0; fi
    if "$arch-w64-mingw32-dlltool" -d "$here/probes/ordinal.def" -l "$work/$arch-ordinal.a" 2>"$work/cc.log" &&
       build_probe ordinal -DPROBE_ORDINAL "$work/$arch-ordinal.a"; then
        expect "$arch: an import by ordinal is reported" 1 "$work/$arch-ordinal.exe" \
            "KERNEL32.dll!#5: imported by ordinal 5"
    else cat "$work/cc.log"; result "$arch: ordinal probe builds" 0; fi
    if "$arch-w64-mingw32-dlltool" -d "$here/probes/i386crt.def" -l "$work/$arch-i386crt.a" 2>"$work/cc.log" &&
       build_probe i386crt -DPROBE_I386_CRT "$work/$arch-i386crt.a"; then
        if [ $arch = i686 ]; then
            expect "$arch: msvcrt's i386 start-up entry __p__fmode passes" 0 "$work/$arch-i386crt.exe" "all from system-only DLLs and exported by"
        else
            expect "$arch: msvcrt's i386-only __p__fmode is reported for 64-bit Windows" 1 "$work/$arch-i386crt.exe" \
                "msvcrt.dll!__p__fmode: not exported by 64-bit Windows"
        fi
    else cat "$work/cc.log"; result "$arch: i386 start-up entry probe builds" 0; fi
done
printf 'MZ' >"$work/broken.exe"
expect "an unreadable file is an error, not a pass" 2 "$work/broken.exe" "cannot read the import table"

echo "== imports: uninstall.exe"
for arch in i686 x86_64; do
    exe="$build/$arch/bin/uninstall.exe"
    if [ -f "$exe" ]; then
        ok=0
        python3 "$check" "$exe" && ok=1
        result "$arch uninstall.exe imports only what its oldest systems export" $ok
    else
        result "$arch uninstall.exe is built ($exe)" 0
    fi
done
echo "imports: $passed passed, $failed failed"
[ $failed = 0 ]
