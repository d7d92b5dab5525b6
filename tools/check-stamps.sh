#!/bin/bash
# The stamp check: both built executables carry nothing of their build's time in the PE
# header (tools/check_stamp.py), so that a rebuild of the same commit is byte-identical.
# The checker is first shown a copy stamped with the current time, and one with a wrong
# checksum, and must reject each. Reads files only: no Wine.
#   check-stamps.sh [ARCH...]   (i686 x86_64 unless given)
set -u
here=$(cd "$(dirname "$0")" && pwd)
build="${BRAMIX_BUILD:-$here/../build}"
check="$here/check_stamp.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- i686 x86_64
failed=0

# patch FILE stamp|sum VALUE: a copy's stamp (its checksum then made true again, so that
# the stamp alone is at fault) or its checksum.
patch() {
    python3 - "$here" "$@" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
from check_stamp import header, image_checksum
path, field, value = sys.argv[2], sys.argv[3], int(sys.argv[4])
data = bytearray(open(path, "rb").read())
(pe,) = struct.unpack_from("<I", data, 0x3C)
_, _, checksum_at = header(bytes(data))
if field == "stamp":
    struct.pack_into("<I", data, pe + 8, value)
    struct.pack_into("<I", data, checksum_at, image_checksum(bytes(data), checksum_at))
else:
    struct.pack_into("<I", data, checksum_at, value)
open(path, "wb").write(bytes(data))
PY
}

echo "== stamps: the checker"
probe="$build/${1}/bin/uninstall.exe"
if [ ! -f "$probe" ]; then
    echo "FAILED: $probe is not built"; failed=1
else
    cp "$probe" "$work/now.exe" && patch "$work/now.exe" stamp "$(date +%s)"
    cp "$probe" "$work/sum.exe" && patch "$work/sum.exe" sum 12345
    # expect NAME PATTERN: the checker must reject the copy, for the reason given.
    expect() {
        python3 "$check" "$work/$1.exe" >"$work/out" 2>&1
        if [ $? = 1 ] && grep -qF "$2" "$work/out"; then echo "ok: rejected: $(cat "$work/out")"
        else cat "$work/out"; echo "FAILED: the checker did not reject $1.exe for: $2"; failed=1; fi
    }
    expect now "the link's time"
    expect sum "is not the image's"
fi

echo "== stamps: uninstall.exe"
for arch in "$@"; do
    python3 "$check" "$build/$arch/bin/uninstall.exe" || failed=1
done
[ $failed = 0 ]
