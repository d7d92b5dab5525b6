#!/usr/bin/env python3
"""Checks that an executable's PE header holds nothing of the time it was built.

The linker writes a time stamp into the file header and a checksum over the whole image
into the optional header, so two builds of the same commit would differ in both, and a
shipped uninstall.exe could not be checked against a rebuild. The build links without a
stamp: the stamp must be 0 (or SOURCE_DATE_EPOCH, where the environment gives one), and
the checksum must be 0 or the image's true checksum, which then depends on its bytes alone.

Usage: check_stamp.py EXECUTABLE...
Exit status: 0 when every file passes, 1 when one does not, 2 when a file is unreadable.
"""
import os
import struct
import sys
import time


def header(data):
    """Returns (stamp, checksum, checksum's offset) of a PE32 or PE32+ image."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        raise ValueError("no MZ header")
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if pe + 24 + 68 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    (stamp,) = struct.unpack_from("<I", data, pe + 8)
    # The checksum lies at the same offset in the PE32 and PE32+ optional headers.
    checksum_at = pe + 24 + 64
    (checksum,) = struct.unpack_from("<I", data, checksum_at)
    return stamp, checksum, checksum_at


def image_checksum(data, checksum_at):
    """The PE image checksum: 16-bit one's-complement sum of the file with the checksum
    field taken as 0, plus the file's length."""
    padded = data + b"\0" * (len(data) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    # The checksum field's own two words count as zero.
    low, high = struct.unpack_from("<HH", data, checksum_at)
    total -= low + high
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    stamp, checksum, checksum_at = header(data)
    faults = []
    allowed = {0}
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    if epoch.isdigit():
        allowed.add(int(epoch) & 0xFFFFFFFF)
    if stamp not in allowed:
        faults.append("time stamp %#010x (%s UTC): the link's time, not the source's" % (
            stamp, time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(stamp))))
    if checksum not in (0, image_checksum(data, checksum_at)):
        faults.append("checksum %#010x is not the image's (%#010x)" % (checksum, image_checksum(data, checksum_at)))
    for fault in faults:
        print("%s: %s" % (path, fault))
    if not faults:
        print("%s: stamp %#x, checksum %#x: nothing of the build's time" % (path, stamp, checksum))
    return not faults


def main(argv):
    if len(argv) < 2:
        print("usage: check_stamp.py EXECUTABLE...", file=sys.stderr)
        return 2
    status = 0
    for path in argv[1:]:
        try:
            if not check(path):
                status = max(status, 1)
        except (OSError, ValueError) as e:
            print("%s: cannot read the PE header: %s" % (path, e))
            status = 2
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
