#!/usr/bin/env python3
"""Checks that an executable imports only what its oldest target systems export.

The loader of Windows 95, 98, Me and NT 4.0 refuses a program with one missing import
before its first instruction runs, and Wine cannot show that: so the import table of
each built executable is read here and every imported name is looked up, DLL by DLL,
in the export lists kept beside this script (one folder per system, one file per DLL).

Every DLL it imports must also be one that the loader never takes from the program
folder: the loader looks for any other DLL there first, so that a file planted beside the
program (a "version.dll" in a download folder) would run with the program's rights.

An i686 executable must start on Windows 95 and on NT 4.0; an x86_64 executable on every
64-bit Windows, all of which export at least what NT 4.0 exports. msvcrt.dll is shipped
by the 9x family only from Windows 98 on, so Windows 98's list stands for that family.

Usage: check_imports.py [--lists FOLDER] EXECUTABLE...
Exit status: 0 when every import is found, 1 when one is not, 2 when a file is unreadable.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# For each machine type: the systems its executable must start on. Each system names the
# folders of its lists (a name passes if one of them lists it), with exceptions by DLL.
# The x64 runtime also needs a few KERNEL32 entries that only 64-bit systems have (win64/):
# every 64-bit Windows exports them, NT 4.0 could not. msvcrt.dll is checked against the x64
# list alone: the 32-bit one holds i386-only start-up entries (__p__fmode ...) that no x64
# msvcrt.dll exports, so a union would pass an x64 import that cannot load.
WIN95 = ("Windows 95", ["win95"], {"msvcrt.dll": ("Windows 98", ["win98"])})
NT40 = ("Windows NT 4.0", ["nt40"], {})
WIN64 = ("64-bit Windows (NT 4.0 and x64 entries)", ["nt40", "win64"],
         {"msvcrt.dll": ("64-bit Windows (x64 msvcrt)", ["win64"])})
# The DLLs that the NT family's loader maps from the system folder whatever the program
# folder holds (its KnownDLLs), and that every system of the 9x family has loaded before
# any program starts. Any other import (VERSION.dll, COMCTL32.dll, WINMM.dll ...) would be
# looked for in the program folder first: such functions are resolved at run time from
# the system folder instead.
SYSTEM_ONLY = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
               # The runtime that the build itself links against (a KnownDLL on the NT family).
               "msvcrt.dll"}

TARGETS = {
    0x014C: ("i686", [WIN95, NT40]),
    0x8664: ("x86_64", [WIN64]),
}


class BadImage(Exception):
    pass


def read_imports(path):
    """Returns (machine, [(dll, name or None, ordinal or None)]) from a PE32 or PE32+ file."""
    with open(path, "rb") as f:
        data = f.read()

    def unpack(fmt, offset):
        size = struct.calcsize(fmt)
        if offset < 0 or offset + size > len(data):
            raise BadImage("truncated at offset %#x" % offset)
        return struct.unpack_from(fmt, data, offset)

    if data[:2] != b"MZ":
        raise BadImage("no MZ header")
    (pe,) = unpack("<I", 0x3C)
    if unpack("<4s", pe)[0] != b"PE\0\0":
        raise BadImage("no PE signature")
    machine, sections, _, _, _, optional_size, _ = unpack("<HHIIIHH", pe + 4)
    optional = pe + 24
    (magic,) = unpack("<H", optional)
    if magic == 0x10B:
        directories, thunk_size, ordinal_flag = optional + 96, 4, 1 << 31
    elif magic == 0x20B:
        directories, thunk_size, ordinal_flag = optional + 112, 8, 1 << 63
    else:
        raise BadImage("unknown optional header magic %#x" % magic)
    (directory_count,) = unpack("<I", directories - 4)
    if directory_count < 2:
        return machine, []
    import_rva, _ = unpack("<II", directories + 8)
    if import_rva == 0:
        return machine, []

    section_table = optional + optional_size
    spans = []
    for i in range(sections):
        _, virtual_size, address, raw_size, raw_offset = unpack("<8sIIII", section_table + 40 * i)
        spans.append((address, max(virtual_size, raw_size), raw_offset, raw_size))

    def offset_of(rva):
        for address, size, raw_offset, raw_size in spans:
            if address <= rva < address + size:
                if rva - address >= raw_size:
                    raise BadImage("RVA %#x lies in no file data" % rva)
                return raw_offset + rva - address
        raise BadImage("RVA %#x lies in no section" % rva)

    def text_at(rva):
        start = offset_of(rva)
        end = data.find(b"\0", start)
        if end < 0:
            raise BadImage("unterminated name at RVA %#x" % rva)
        return data[start:end].decode("latin-1")

    imports = []
    descriptor = offset_of(import_rva)
    while True:
        lookup, _, _, name_rva, first_thunk = unpack("<IIIII", descriptor)
        if lookup == 0 and name_rva == 0 and first_thunk == 0:
            break
        dll = text_at(name_rva)
        thunk = offset_of(lookup or first_thunk)
        while True:
            (entry,) = unpack("<Q" if thunk_size == 8 else "<I", thunk)
            if entry == 0:
                break
            if entry & ordinal_flag:
                imports.append((dll, None, entry & 0xFFFF))
            else:
                imports.append((dll, text_at((entry & 0x7FFFFFFF) + 2), None))
            thunk += thunk_size
        descriptor += 20
    return machine, imports


def load_list(path):
    """The names of one export list: one a line, '#' starts a comment line."""
    with open(path, encoding="ascii") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def check(path, lists):
    """Prints every import that a target system lacks; returns how many there were."""
    machine, imports = read_imports(path)
    if machine not in TARGETS:
        raise BadImage("machine type %#x has no target systems here" % machine)
    arch, systems = TARGETS[machine]
    cache = {}
    faults = 0
    for dll in sorted({dll for dll, _, _ in imports}, key=str.lower):
        if dll.lower() not in SYSTEM_ONLY:
            print("%s (%s): %s: the loader takes it from the program folder first (not a DLL it maps "
                  "from the system only)" % (path, arch, dll))
            faults += 1
    for dll, name, ordinal in imports:
        key = dll.lower()
        base = key[:-4] if key.endswith(".dll") else key
        for system, folders, exceptions in systems:
            system, folders = exceptions.get(key, (system, folders))
            exports = None
            for folder in folders:
                list_path = os.path.join(lists, folder, base + ".txt")
                if list_path not in cache:
                    cache[list_path] = load_list(list_path) if os.path.isfile(list_path) else None
                if cache[list_path] is not None:
                    exports = (exports or set()) | cache[list_path]
            if ordinal is not None:
                problem = "imported by ordinal %d, which no list can vouch for on %s" % (ordinal, system)
            elif exports is None:
                problem = "no export list of %s for %s (%s)" % (
                    dll, system, " or ".join(os.path.join(f, base + ".txt") for f in folders))
            elif name not in exports:
                problem = "not exported by %s" % system
            else:
                continue
            print("%s (%s): %s!%s: %s" % (path, arch, dll, name if name is not None else "#%d" % ordinal, problem))
            faults += 1
    if faults == 0:
        print("%s (%s): %d imports, all from system-only DLLs and exported by %s" % (
            path, arch, len(imports), " and ".join(s[0] for s in systems)))
    return faults


def main(argv):
    args = argv[1:]
    lists = HERE
    if len(args) >= 2 and args[0] == "--lists":
        lists, args = args[1], args[2:]
    if not args:
        print("usage: check_imports.py [--lists FOLDER] EXECUTABLE...", file=sys.stderr)
        return 2
    status = 0
    for path in args:
        try:
            if check(path, lists):
                status = max(status, 1)
        except (OSError, BadImage) as e:
            print("%s: cannot read the import table: %s" % (path, e))
            status = 2
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
