#!/usr/bin/env python3
"""Runs the benchmarks and writes docs/benchmarks.md. Started by tools/bench.sh, which
builds everything first and sets up the Wine prefix (WINE, WINEPREFIX in the environment).

    run.py ROOT BUILD [--runs N] [--delete-runs N]
"""
import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

ARCHES = ["i686", "x86_64"]
# The build whose programs run under Wine: i686 where the host runs 32-bit programs.
BENCH_ARCH = os.environ.get("BENCH_ARCH", "x86_64")
# The DLLs that come with every Windows the program runs on (msvcrt.dll: since Windows 98
# and NT 4.0, and with Windows 95's later releases).
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
               "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "msvcrt.dll", "version.dll", "winspool.drv"}

GOAL_STARTUP_RATIO = 1.25
GOAL_DELETE_RATIO = 2.5
GOAL_HIT_NS = 1000.0
GOAL_LOAD_US = 2000.0
GOAL_SIZE_KIB = 96

TREE_FOLDERS = 1000
TREE_FILES_PER_FOLDER = 10


def stats(values):
    return {"min": min(values), "median": statistics.median(values), "max": max(values), "n": len(values)}


def run(cmd, **kw):
    return subprocess.run(cmd, stdin=subprocess.DEVNULL, **kw)


class Wine:
    def __init__(self):
        self.loader = os.environ["WINE"]
        self.prefix = os.environ["WINEPREFIX"]
        self.drive_c = os.path.join(self.prefix, "drive_c")

    def unix(self, dos):
        """C:\\bench\\x → the prefix's file."""
        assert dos[:3].upper() == "C:\\"
        return os.path.join(self.drive_c, *[p for p in dos[3:].split("\\") if p])

    def run(self, args, capture=False):
        return run([self.loader] + args, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, universal_newlines=True)

    def loaded_dlls(self, args):
        """The DLLs a run loads, in order, by Wine's own trace."""
        env = dict(os.environ, WINEDEBUG="+loaddll")
        err = run([self.loader] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                  universal_newlines=True, errors="replace").stderr
        names = []
        for m in list(re.finditer(r'Loaded L"[^"]*\\\\([^"\\\\]+)" at', err))[1:]:  # the program itself first
            name = m.group(1).lower()
            if name not in names:
                names.append(name)
        return names

    def timed(self, args):
        start = time.perf_counter()
        self.run(args)
        return time.perf_counter() - start


# ---------------------------------------------------------------------------- machine

def machine():
    cpu = "unknown"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    memory = ""
    try:
        kb = int(re.search(r"MemTotal:\s+(\d+)", open("/proc/meminfo").read()).group(1))
        memory = "%.1f GiB" % (kb / 1048576)
    except (OSError, AttributeError):
        pass
    def version(cmd):
        try:
            return run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       universal_newlines=True).stdout.splitlines()[0].strip()
        except (OSError, IndexError):
            return "unknown"
    distro = "unknown"
    try:
        distro = re.search(r'PRETTY_NAME="([^"]*)"', open("/etc/os-release").read()).group(1)
    except (OSError, AttributeError):
        pass
    return {
        "cpu": "%s, %d logical processors" % (cpu, os.cpu_count() or 0),
        "memory": memory,
        "system": "%s, Linux %s" % (distro, platform.release()),
        "wine": version([os.environ["WINE"], "--version"]),
        "cross compiler": version(["%s-w64-mingw32-g++-posix" % BENCH_ARCH, "--version"]),
        "host compiler": version([os.environ.get("BENCH_CXX", "clang++"), "--version"]),
        "load": "%.2f %.2f %.2f" % os.getloadavg(),
    }


# ---------------------------------------------------------------------------- sizes

def imports(objdump, exe):
    out = run([objdump, "-p", exe], stdout=subprocess.PIPE, universal_newlines=True).stdout
    return sorted(set(m.lower() for m in re.findall(r"DLL Name: (\S+)", out)))


LTO_CODE = "the program's own code, optimised as a whole at link time"


def map_contributors(map_path):
    """Bytes the linker took from each input (the program's objects by name, libraries as a
    whole) over the sections of code, data and unwind tables, largest first; the program's
    own objects are marked with a True. Code optimised at link time comes from the
    optimiser's output objects (*.ltrans*.o), which no longer tell one source from another:
    it is one part."""
    totals = {}
    if not os.path.exists(map_path):
        return []
    pending = None
    in_loaded = False
    for line in open(map_path, errors="replace"):
        m = re.match(r"^(\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", line)
        if m:
            in_loaded = m.group(1) in (".text", ".data", ".rdata", ".eh_frame", ".pdata", ".xdata", ".CRT", ".tls", ".bss")
            continue
        if line.startswith(".") or line.startswith("/DISCARD/"):
            in_loaded = False
            continue
        if not in_loaded:
            continue
        m = re.match(r"^ (\.\S+|COMMON)\s*$", line)
        if m:
            pending = m.group(1)
            continue
        m = re.match(r"^ (\.\S+|COMMON)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m and (m.group(1) or pending):
            address, size, source = int(m.group(2), 16), int(m.group(3), 16), m.group(4).strip()
            pending = None
            if address == 0 or size == 0:
                continue
            lib = re.match(r"(.*/)?([^/(]+)\((.*)\)$", source)
            if re.search(r"\.ltrans\d*\.ltrans\.o$", source):
                name = (LTO_CODE, True)
            elif lib and lib.group(2) == "objects.a":
                name = (lib.group(3).replace(".obj", ""), True)  # the program's own objects
            elif lib:
                name = (lib.group(2), False)
            else:
                name = (os.path.basename(source), source.endswith(".res") or "CMakeFiles" in source)
            totals[name] = totals.get(name, 0) + size
        else:
            pending = None
    return sorted(([k[0], k[1], v] for k, v in totals.items()), key=lambda e: -e[2])


def sizes(build):
    result = {}
    for arch in ARCHES:
        exe = os.path.join(build, arch, "bin", "uninstall.exe")
        if not os.path.exists(exe):
            continue
        objdump = "%s-w64-mingw32-objdump" % arch
        dlls = imports(objdump, exe)
        result[arch] = {
            "bytes": os.path.getsize(exe),
            "imports": dlls,
            "non_system": [d for d in dlls if d not in SYSTEM_DLLS],
            "contributors": map_contributors(os.path.join(build, arch, "uninstall.map")),
        }
    return result


# ---------------------------------------------------------------------------- start-up

STARTUP_PROGRAMS = [
    # key, program, arguments, description
    ("noop", "noop.exe", [], "reference: a Windows program that returns at once"),
    ("uninstall", "uninstall.exe", ["/clean"], "uninstall.exe /clean"),
    ("uninstall_lng", "lng\\uninstall.exe", ["/clean"], "uninstall.exe /clean, 64 KiB uninstall.lng beside it"),
    ("steps_all", "startup_all.exe", [], "the start-up steps alone (no program code), with the manifest"),
    ("steps_ole", "startup_ole.exe", [], "OleInitialize and OleUninitialize alone"),
    ("steps_windows", "startup_windows.exe", [], "the dialog icon and the heading font alone (user32, gdi32)"),
    ("steps_richedit", "startup_richedit.exe", [], "loading riched32.dll alone"),
]


def startup(wine, build, bench_bin, lng, runs):
    folder = "C:\\bench\\startup"
    unix = wine.unix(folder)
    shutil.rmtree(unix, ignore_errors=True)
    os.makedirs(os.path.join(unix, "lng"))
    shutil.copy(os.path.join(build, BENCH_ARCH, "bin", "uninstall.exe"), unix)
    shutil.copy(os.path.join(build, BENCH_ARCH, "bin", "uninstall.exe"), os.path.join(unix, "lng"))
    shutil.copy(lng, os.path.join(unix, "lng", "uninstall.lng"))
    for _, exe, _, _ in STARTUP_PROGRAMS:
        if "\\" not in exe and exe != "uninstall.exe":
            shutil.copy(os.path.join(bench_bin, exe), unix)
    commands = [(key, [folder + "\\" + exe] + args) for key, exe, args, _ in STARTUP_PROGRAMS]
    for _ in range(3):  # warm-up: the first runs after a server start are slower
        for _, cmd in commands:
            wine.run(cmd)
    times = {key: [] for key, _ in commands}
    for r in range(runs):
        # Alternated, in turned order every other round, so that drift hits all alike.
        for key, cmd in (commands if r % 2 == 0 else commands[::-1]):
            times[key].append(wine.timed(cmd) * 1e3)
    dlls = {key: wine.loaded_dlls(cmd) for key, cmd in commands if key in ("noop", "uninstall")}
    shutil.rmtree(unix, ignore_errors=True)
    result = {key: stats(v) for key, v in times.items()}
    result["dlls"] = dlls
    return result


# ---------------------------------------------------------------------------- deletion

def make_tree(root):
    """The installation: TREE_FOLDERS folders of TREE_FILES_PER_FOLDER files; its list names
    each folder before its files. Returns the reference's list (files first)."""
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    listed, files, folders = [], [], []
    payload = b"x" * 256
    for d in range(1, TREE_FOLDERS + 1):
        folder = "Folder%04d" % d
        os.mkdir(os.path.join(root, folder))
        listed.append(folder)
        folders.append(folder)
        for f in range(1, TREE_FILES_PER_FOLDER + 1):
            name = "File%02d.dat" % f
            with open(os.path.join(root, folder, name), "wb") as fh:
                fh.write(payload)
            entry = folder + "\\" + name
            listed.append(entry)
            files.append(entry)
    with open(os.path.join(root, "Uninstall.lst"), "wb") as fh:
        fh.write("".join(e + "\r\n" for e in listed).encode())
    return "".join("f %s\r\n" % e for e in files) + "".join("d %s\r\n" % e for e in folders)


def left_in(root, allowed):
    left = 0
    for _, dirs, files in os.walk(root):
        left += len(dirs) + len([f for f in files if f not in allowed])
    return left


def deletion(wine, bench_bin, runs):
    timing = os.path.join(bench_bin, "delete_timing.exe")
    if not os.path.exists(timing):
        return None
    base = "C:\\bench\\delete"
    unix = wine.unix(base)
    shutil.rmtree(unix, ignore_errors=True)
    os.makedirs(unix)
    for exe in ("delete_timing.exe", "refdelete.exe"):
        shutil.copy(os.path.join(bench_bin, exe), unix)
    inst, inst_unix = base + "\\inst\\", os.path.join(unix, "inst")
    ref_list, ref_list_unix = base + "\\reference.lst", os.path.join(unix, "reference.lst")
    program, reference, passes, entries, failures, pass_ms, leftover_ms = [], [], set(), set(), [], [], []

    def timed(args):
        # A run that failed has no figures: better no document than one with made-up ones.
        done = wine.run(args, capture=True)
        out = done.stdout.split()
        if done.returncode != 0 or not out:
            sys.exit("run.py: %s failed (exit code %d)" % (args[0], done.returncode))
        return out

    def one(which):
        ref = make_tree(inst_unix)
        if which == "reference":
            with open(ref_list_unix, "w", newline="") as fh:
                fh.write(ref)
            out = timed([base + "\\refdelete.exe", inst, ref_list])
            left = left_in(inst_unix, {"Uninstall.lst"})
            reference.append(float(out[0]))
        else:
            out = timed([base + "\\delete_timing.exe", inst, inst + "Uninstall.lst"])
            left = left_in(inst_unix, {"Uninstall.lst"})
            program.append(float(out[0]))
            passes.add(int(out[1]))
            entries.add(int(out[2]))
            leftover_ms.append(float(out[3]))
            pass_ms.append([float(v) for v in out[4:]])
        if left:
            failures.append("%s left %d entries" % (which, left))

    one("program")  # warm-up
    one("reference")
    program.clear(); reference.clear(); passes.clear(); entries.clear(); pass_ms.clear(); leftover_ms.clear()
    for r in range(runs):
        for which in (("program", "reference") if r % 2 == 0 else ("reference", "program")):
            one(which)
    # The profile: what each file call costs in the states the passes meet it in.
    costs = {}
    shutil.copy(os.path.join(bench_bin, "file_costs.exe"), unix)
    make_tree(inst_unix)
    for line in wine.run([base + "\\file_costs.exe", inst], capture=True).stdout.splitlines():
        what, us = line.split()
        costs.setdefault(what, []).append(float(us))
    shutil.rmtree(unix, ignore_errors=True)
    count = max(len(p) for p in pass_ms)
    per_pass = [stats([p[i] for p in pass_ms if len(p) > i]) for i in range(count)]
    return {"program": stats(program), "reference": stats(reference), "passes": sorted(passes),
            "entries_read": sorted(entries), "failures": failures, "per_pass": per_pass, "leftovers": stats(leftover_ms),
            "costs": {k: stats(v) for k, v in costs.items()},
            "listed": TREE_FOLDERS * (TREE_FILES_PER_FOLDER + 1)}


# ---------------------------------------------------------------------------- lookups

def lookups_host(lookup_bench, lng, texts, repetitions):
    out = os.path.join(os.path.dirname(lookup_bench), "lookup.json")
    run([lookup_bench, lng, texts, "--benchmark_repetitions=%d" % repetitions, "--benchmark_min_time=0.05",
         "--benchmark_out=" + out, "--benchmark_out_format=json"], stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, check=True)
    data = json.load(open(out))
    per = {}
    counters = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        per.setdefault(b["run_name"], {"cpu": [], "real": []})
        per[b["run_name"]]["cpu"].append(b["cpu_time"] * scale)
        per[b["run_name"]]["real"].append(b["real_time"] * scale)
        for c in ("lookups", "translated"):
            if c in b:
                counters[c] = int(b[c])
    errors = [b["run_name"] + ": " + b.get("error_message", "") for b in data["benchmarks"] if b.get("error_occurred")]
    return {"results": {k: {"cpu": stats(v["cpu"]), "real": stats(v["real"])} for k, v in per.items()},
            "counters": counters, "errors": sorted(set(errors))}


def lookups_wine(wine, bench_bin, lng, texts):
    folder = "C:\\bench\\lang"
    unix = wine.unix(folder)
    shutil.rmtree(unix, ignore_errors=True)
    os.makedirs(unix)
    shutil.copy(os.path.join(bench_bin, "lang_timing.exe"), unix)
    shutil.copy(lng, os.path.join(unix, "uninstall.lng"))
    shutil.copy(texts, os.path.join(unix, "setupdlg.txt"))
    out = wine.run([folder + "\\lang_timing.exe", folder + "\\uninstall.lng", folder + "\\setupdlg.txt"],
                   capture=True).stdout
    shutil.rmtree(unix, ignore_errors=True)
    samples = {}
    for line in out.splitlines():
        what, ns = line.split()
        samples.setdefault(what, []).append(float(ns))
    return {k: stats(v) for k, v in samples.items()}


# ---------------------------------------------------------------------------- report

def ms(v):
    return "%.1f" % v


def triple(s, fmt):
    return "%s | %s | %s" % (fmt(s["min"]), fmt(s["median"]), fmt(s["max"]))


def verdict(ok):
    return "met" if ok else "**missed**"


def write_report(path, r):
    L = []
    add = L.append
    m = r["machine"]
    add("# Benchmarks")
    add("")
    add("Written by `make bench` (tools/bench.sh, sources in tools/bench/) on %s, in %.0f s with the builds. "
        "Absolute times on a shared machine are noisy, so every figure is measured against a "
        "reference in the same run, the two alternated; each figure gives the minimum, median "
        "and maximum of its runs, and ratios are taken between medians." % (r["date"], r["seconds"]))
    add("")
    add("## Machine")
    add("")
    add("| | |")
    add("|---|---|")
    for k in ("cpu", "memory", "system", "wine", "cross compiler", "host compiler", "load", "load at the end"):
        if k in m:
            add("| %s | %s |" % ({"load": "load average at the start", "load at the end": "load average at the end",
                                  "cpu": "processor"}.get(k, k), m[k]))
    add("")
    if BENCH_ARCH == "i686":
        add("The Wine figures (start-up, list deletion, lookups under Wine) are of the i686 build, the main "
            "one: its uninstall.exe, and the references and test builds of tools/bench/win built with the "
            "same i686 compiler, all run by Wine's 32-bit loader in a 64-bit prefix of their own. Both builds "
            "are measured in size.")
    else:
        add("This machine's kernel runs no 32-bit code: the Wine figures are of the x86_64 build; "
            "the i686 build is measured only in size.")
    add("")

    goals = []
    su = r["startup"]
    su_ratio = su["uninstall"]["median"] / su["noop"]["median"]
    goals.append(("Start-up: uninstall.exe /clean against the program that returns at once",
                  "median ratio ≤ %.2f" % GOAL_STARTUP_RATIO, "%.2f" % su_ratio, su_ratio <= GOAL_STARTUP_RATIO))
    de = r["deletion"]
    if de:
        de_ratio = de["program"]["median"] / de["reference"]["median"]
        goals.append(("List deletion: the program's passes against one ideal pass",
                      "ratio ≤ %.1f" % GOAL_DELETE_RATIO, "%.2f (%s passes)" % (de_ratio, "/".join(map(str, de["passes"]))),
                      de_ratio <= GOAL_DELETE_RATIO and not de["failures"]))
    else:
        goals.append(("List deletion", "ratio ≤ %.1f" % GOAL_DELETE_RATIO, "not measured (no uninstall procedure in this build)", False))
    host = r["lookups_host"]["results"]
    if "Hit" in host:
        goals.append(("Lookup: a hit (host, -O2)", "< 1 µs", "%.0f ns" % host["Hit"]["cpu"]["median"],
                      host["Hit"]["cpu"]["median"] < GOAL_HIT_NS))
    if "Load" in host:
        goals.append(("Lookup: loading and indexing the 64 KiB file (host, -O2)", "< 2 ms",
                      "%.0f µs" % (host["Load"]["cpu"]["median"] / 1e3), host["Load"]["cpu"]["median"] / 1e3 < GOAL_LOAD_US))
    lw = r["lookups_wine"]
    if "hit" in lw:
        goals.append(("Lookup: a hit (the program's code, %s, under Wine)" % BENCH_ARCH, "< 1 µs", "%.0f ns" % lw["hit"]["median"],
                      lw["hit"]["median"] < GOAL_HIT_NS))
    if "load" in lw:
        goals.append(("Lookup: loading the file (the program's code, %s, under Wine)" % BENCH_ARCH, "< 2 ms",
                      "%.0f µs" % (lw["load"]["median"] / 1e3), lw["load"]["median"] / 1e3 < GOAL_LOAD_US))
    sz = r["sizes"]
    if "i686" in sz:
        s = sz["i686"]
        goals.append(("Size: the i686 executable", "≤ %d KiB, only system DLLs" % GOAL_SIZE_KIB,
                      "%.1f KiB, %s" % (s["bytes"] / 1024, "only system DLLs" if not s["non_system"] else
                                        "also " + ", ".join(s["non_system"])),
                      s["bytes"] <= GOAL_SIZE_KIB * 1024 and not s["non_system"]))
    add("## Goals")
    add("")
    add("| Figure | Goal | Result | |")
    add("|---|---|---|---|")
    for g in goals:
        add("| %s | %s | %s | %s |" % (g[0], g[1], g[2], verdict(g[3])))
    add("")

    # 1. start-up
    add("## 1. Start-up")
    add("")
    add("Each program started by the Wine loader (`%s`) in the project's prefix with a persistent "
        "server, after warm-up runs; the time is from the start of the loader to its end, as a user "
        "waits for it. %d runs each, all programs alternated. \"/clean\" takes every start-up step "
        "and no mode. Milliseconds:" % (os.path.basename(os.environ["WINE"]), su["noop"]["n"]))
    add("")
    add("| Program | Minimum | Median | Maximum | Median ratio to the reference | Ratio of the minima |")
    add("|---|---|---|---|---|---|")
    for key, _, _, desc in STARTUP_PROGRAMS:
        s = su[key]
        add("| %s | %s | %.2f | %.2f |" % (desc, triple(s, ms), s["median"] / su["noop"]["median"],
                                           s["min"] / su["noop"]["min"]))
    add("")
    noop, prog = su["noop"]["median"], su["uninstall"]["median"]
    steps = su["steps_all"]["median"]
    singles = {k: su[k]["median"] - noop for k in ("steps_ole", "steps_windows", "steps_richedit")}
    add("Where the time goes. The last four rows are the profile: programs of the benchmarks' own that "
        "take the program's start-up steps without any of its code, all of them (with the same "
        "manifest) or one alone. Over the reference, in medians:")
    add("")
    add("- uninstall.exe /clean (%s): %.1f ms;" % (BENCH_ARCH, prog - noop))
    if prog >= steps:
        own = "the program's own work adds %.1f ms (%.2f times the steps alone)" % (prog - steps, prog / steps)
    else:
        own = ("the program's own work is lost in the noise: its median is %.1f ms below that of the steps "
               "alone (%.2f times the steps alone)" % (steps - prog, prog / steps))
    add("- the start-up steps alone: %.1f ms (%.0f %% of it); %s;"
        % (steps - noop, 100.0 * (steps - noop) / max(prog - noop, 1e-9), own))
    add("- OleInitialize alone %.1f ms, the icon and the font alone %.1f ms, riched32.dll alone %.1f ms: "
        "%s." % (singles["steps_ole"], singles["steps_windows"], singles["steps_richedit"],
                 "each step alone costs nearly what all of them cost together"
                 if min(singles.values()) >= 0.7 * (steps - noop) else "their costs add up"))
    add("")
    extra = [d for d in su["dlls"].get("uninstall", []) if d not in su["dlls"].get("noop", [])]
    add("Each of the three steps makes the process use the window system: the icon and the font "
        "directly, OleInitialize through ole32 (which makes a window for its apartment), riched32.dll "
        "through the user32 it imports. What Wine does for the first use of its window system in a "
        "process (loading and starting user32 with win32u, imm32 and uxtheme) is the shared cost; the "
        "reference never pays it. By Wine's trace (WINEDEBUG=+loaddll) uninstall.exe /clean loads %d "
        "DLLs that the reference does not: %s." % (len(extra), ", ".join(extra)))
    add("")
    if steps / noop > GOAL_STARTUP_RATIO:
        add("So the steps alone already take %.2f times the reference: under Wine no program that takes "
            "the program's start-up steps can meet the goal of %.2f, and the program itself is within "
            "%.0f %% of the steps alone. The goal is not reachable without dropping start-up steps that "
            "every run must take. A trial build that loaded shell32.dll (with shlwapi.dll and shcore.dll), "
            "which start-up does not need, only on first use gained about 4 ms of about 110, within the "
            "noise (an earlier run, of the x86_64 build); it is not in the build." % (steps / noop, GOAL_STARTUP_RATIO, 100.0 * abs(prog / steps - 1)))
        add("")
    # 2. deletion
    add("## 2. List deletion")
    add("")
    if de:
        add("An installation of %s files in %s folders; its \"Uninstall.lst\" names each folder before its "
            "files (%s entries). The program's deletion passes are timed from inside by a test build "
            "(tools/bench/win/delete_timing.cpp, %s: the program's own deletion passes and scan for "
            "leftovers, src/uninstall/deletion_passes.cpp and restart_deletions.cpp, linked from its code "
            "built as the program builds it but without link-time optimisation; the linker wraps the list "
            "reader to count the passes; from the opened list to the end of the last pass and of the scan "
            "for what they left); the reference "
            "(tools/bench/win/refdelete.cpp) removes the same tree in one ideal pass, the files first and then the folders, reading a list of its own. Both "
            "under Wine, the tree made afresh before each run, %d runs each, alternated. Milliseconds:"
            % ("{:,}".format(TREE_FOLDERS * TREE_FILES_PER_FOLDER), "{:,}".format(TREE_FOLDERS),
               "{:,}".format(de["listed"]), BENCH_ARCH, de["program"]["n"]))
        add("")
        add("| | Minimum | Median | Maximum |")
        add("|---|---|---|---|")
        add("| the program's deletion passes | %s |" % triple(de["program"], ms))
        add("| reference: one ideal pass | %s |" % triple(de["reference"], ms))
        add("")
        add("Passes made: %s (entries read: %s, %s per pass). Ratio of the medians: %.2f (goal: at most %.1f); "
            "of the minima, which the machine's other work disturbs least: %.2f."
            % ("/".join(map(str, de["passes"])), "/".join("{:,}".format(e) for e in de["entries_read"]), "{:,}".format(de["listed"]),
               de["program"]["median"] / de["reference"]["median"], GOAL_DELETE_RATIO,
               de["program"]["min"] / de["reference"]["min"]))
        add("")
        add("| Pass | Minimum | Median | Maximum |")
        add("|---|---|---|---|")
        for i, p in enumerate(de["per_pass"]):
            add("| %d | %s |" % (i + 1, triple(p, ms)))
        add("| the scan for what the passes left (to delete at the next restart) | %s |" % triple(de["leftovers"], ms))
        add("")
        add("Where the time goes: what one call costs under Wine in each state that the passes meet "
            "(tools/bench/win/file_costs.cpp, on the same tree; samples of 100 calls), microseconds:")
        add("")
        add("| Call | State | Minimum | Median | Maximum |")
        add("|---|---|---|---|---|")
        for key, v in de["costs"].items():
            call, state = key.split(":", 1)
            add("| %s | %s | %s |" % (call, state.replace("-", " "), triple(v, lambda x: "%.0f" % x)))
        if de["failures"]:
            add("")
            add("**Not everything was deleted:** " + "; ".join(de["failures"]))
        add("")
        add("What one entry costs. Each pass reads every listed entry and passes over those an earlier pass "
            "deleted or found missing; of the others it reads the attributes by the path, and an entry that is "
            "not there ends there; below a folder found missing earlier in the same pass nothing is looked up "
            "at all. An entry that is there is opened itself (a link as the link, never through it), its place "
            "confirmed through the handle (the handle's name in the system's object space must be that of the "
            "program folder followed by the entry's path: no link on the way, and under Wine, where a link to "
            "a file looks like a plain file, none at its end either), and it is deleted through that handle; "
            "a read-only entry has its attributes and number of names read through the handle, and the "
            "attribute cleared only when it has one name. With this list pass 1 deletes the files and fails "
            "on every folder, which still holds its files; pass 2 looks at the folders only and removes them; "
            "pass 3 looks at nothing and ends the passes; the scan for leftovers reads each entry once more "
            "and finds nothing. Under Wine each call on the handle (the open, the name, the deletion, the "
            "close) is a round trip to the Wine server costing about half the reference's whole deletion of "
            "an entry (measured apart; such figures vary from run to run under Wine), so pass 1 is a little "
            "over twice the reference: the price of deleting nothing "
            "through a link. Before the deletions went through the entry's own handle the ratio was 1.85; "
            "with the final path in the drive-letter form (GetFinalPathNameByHandleA, whose look-up of the "
            "drive letter costs more under Wine than the rest of a deletion) and the attributes read through "
            "the handle for every entry (a further round trip), it was 2.7 to 3.3.")
        add("")
        add("What the profile showed, before the passes were changed to the above (an earlier run, of the "
            "x86_64 build, on the same tree): "
            "about 10 s against 1.6 s, over 6 times the reference, of it about 4 s in pass 1, 4 to 11 s in "
            "pass 2 and 2 s in pass 3. Two costs of Wine made it: clearing the attributes (SetFileAttributesA "
            "opens, changes and closes the file and costs more than the deletion itself, see above), which the "
            "passes did for every entry; and looking for a name that is not there, which is a search through "
            "the whole folder that should hold it, because Wine matches names without regard to case. In pass "
            "2 each file was looked for four times (the link check, the attributes, the clearing, the "
            "deletion) below its folder, just removed, so each time through the 1,000 names of the "
            "installation folder (\"entry in missing folder among 1000\"). Skipping the clearing and the "
            "deletion of entries that are not there, and the entries below a folder found missing, brought "
            "the ratio to about 2.7; clearing only the attributes that stand in the way brought it below 2. "
            "What is deleted, the passes and their number stay as they were; an entry that survives (in use) "
            "now keeps attributes such as archive that do not stand in the way of its deletion. Passing over "
            "the entries already gone matters for deep lists, where each folder level takes a pass of its own: "
            "100,000 entries twenty folders deep took about 100 s in 22 passes before, about 40 s since.")
        add("")
    else:
        add("Not measured: this build holds no uninstall procedure yet.")
        add("")

    # 3. lookups
    add("## 3. Lookups")
    add("")
    c = r["lookups_host"]["counters"]
    add("A language file of 65,536 bytes with 2,000 entries (tools/bench/make_lng.py), among them a "
        "translation of every text of the set-up dialog (from %s), but no dialog scale entry, as most "
        "language files have none." % r["texts_source"])
    add("")
    add("Host build (tools/bench/host/, %s, -O2, no sanitizers), Google Benchmark, %d repetitions; "
        "processor time per operation, as the machine is shared:" % (m["host compiler"].split(" version")[0],
                                                                   next(iter(host.values()))["cpu"]["n"] if host else 0))
    add("")
    add("| Operation | Minimum | Median | Maximum | Goal |")
    add("|---|---|---|---|---|")
    rows = [("Load", "loading and indexing the file (the loader's steps, with the C library's file functions)", "< 2 ms"),
            ("Hit", "a hit: \"OK\" in the set-up dialog", "< 1 µs"),
            ("Miss", "a miss (the index, then a scan of the whole section)", ""),
            ("SetupDialog", "every lookup of the set-up dialog: %s lookups, %s of them hits" % (c.get("lookups", "?"), c.get("translated", "?")), ""),
            ("PartKey", "part of a hit: the key (CRC-32 and eight digits)", ""),
            ("PartSearchIndex", "part of a hit: the binary search of the index", ""),
            ("PartScanLines", "part of a miss: the scan of the section", ""),
            ("PartPrepareSection", "part of the load: unescaping, splitting, indexing, sorting", "")]
    def fmt_ns(v):
        return "%.0f ns" % v if v < 1e4 else "%.1f µs" % (v / 1e3)
    for key, desc, goal in rows:
        if key in host:
            add("| %s | %s | %s |" % (desc, triple(host[key]["cpu"], fmt_ns), goal))
    add("")
    if lw:
        add("The program's own code under Wine, built as the program builds it (%s, mingw-w64, -Os, no "
            "exceptions) but without link-time optimisation, timed from inside "
            "(tools/bench/win/lang_timing.cpp, the real `LoadLanguageFile` with the system's file functions), "
            "%d samples each:" % (BENCH_ARCH, next(iter(lw.values()))["n"]))
        add("")
        add("| Operation | Minimum | Median | Maximum | Goal |")
        add("|---|---|---|---|---|")
        for key, desc, goal in (("load", "loading and indexing the file", "< 2 ms"), ("hit", "a hit", "< 1 µs"),
                                ("miss", "a miss", ""), ("dialog", "every lookup of the set-up dialog", "")):
            if key in lw:
                add("| %s | %s | %s |" % (desc, triple(lw[key], fmt_ns), goal))
        add("")
    if r["lookups_host"]["errors"]:
        add("**Errors:** " + "; ".join(r["lookups_host"]["errors"]))
        add("")
    if "Miss" in host and "SetupDialog" in host:
        add("Opening the set-up dialog costs about one miss: its scale entry is looked up first, and a "
            "language file without one has every lookup of it scan the whole section; the hits beside it "
            "are a small part (%.0f %% of the dialog's time is the one miss)."
            % (100.0 * host["Miss"]["cpu"]["median"] / host["SetupDialog"]["cpu"]["median"]))
        add("")

    # 4. size
    add("## 4. Size")
    add("")
    add("| Executable | Bytes | KiB | Imports |")
    add("|---|---|---|---|")
    for arch in ARCHES:
        if arch in sz:
            s = sz[arch]
            add("| build/%s/bin/uninstall.exe | %d | %.1f | %s |" % (arch, s["bytes"], s["bytes"] / 1024,
                                                                 ", ".join(s["imports"])))
    add("")
    others = sorted(set(d for a in sz.values() for d in a["non_system"]))
    add("Goal: the i686 executable at most %d KiB, importing only system DLLs. %s" % (
        GOAL_SIZE_KIB, "Every DLL above comes with Windows (msvcrt.dll since Windows 98 and NT 4.0)." if not others
        else "**Not a system DLL:** " + ", ".join(others) + "."))
    add("")
    for arch in ARCHES:
        if arch in sz and sz[arch]["contributors"]:
            add("Largest parts of the %s executable by the linker map (build/%s/uninstall.map; code, data and "
                "unwind tables, resources not included):" % (arch, arch))
            add("")
            c = sz[arch]["contributors"]
            own = sum(e[2] for e in c if e[1])
            add("| Input | Bytes |")
            add("|---|---|")
            for name, mine, size in c[:12]:
                add("| %s%s | %d |" % (name, "" if mine else " (runtime)", size))
            add("| all of the program's own code | %d |" % own)
            add("| all of the runtime (the C and C++ libraries, start-up code, import stubs) | %d |"
                % sum(e[2] for e in c if not e[1]))
            add("")
    open(path, "w").write("\n".join(L))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=30)
    ap.add_argument("--delete-runs", type=int, default=9)
    ap.add_argument("--repetitions", type=int, default=15)
    a = ap.parse_args()
    started = float(os.environ.get("BENCH_STARTED", time.time()))
    bench = os.path.join(a.build, "bench")
    bench_bin = os.path.join(bench, "win-" + BENCH_ARCH, "bin")
    lng, texts = os.path.join(bench, "uninstall.lng"), os.path.join(bench, "setupdlg.txt")
    wine = Wine()
    r = {"date": datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), "machine": machine()}
    r["texts_source"] = run([sys.executable, os.path.join(a.root, "tools", "bench", "make_lng.py"),
                             os.path.join(a.root, "src", "resources", "dialogs.rc"), lng, texts],
                            stdout=subprocess.PIPE, universal_newlines=True, check=True).stdout.strip()
    print("== size");
    r["sizes"] = sizes(a.build)
    print("== lookups (host)")
    r["lookups_host"] = lookups_host(os.path.join(bench, "host", "lookup_bench"), lng, texts, a.repetitions)
    print("== lookups (Wine)")
    r["lookups_wine"] = lookups_wine(wine, bench_bin, lng, texts)
    print("== start-up, %d runs of each program" % a.runs)
    r["startup"] = startup(wine, a.build, bench_bin, lng, a.runs)
    print("== list deletion, %d runs each" % a.delete_runs)
    r["deletion"] = deletion(wine, bench_bin, a.delete_runs)
    r["seconds"] = time.time() - started
    r["machine"]["load at the end"] = "%.2f %.2f %.2f" % os.getloadavg()
    json.dump(r, open(os.path.join(bench, "results.json"), "w"), indent=1)
    out = os.path.join(a.root, "docs", "benchmarks.md")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    write_report(out, r)
    print("wrote " + out)


if __name__ == "__main__":
    main()
