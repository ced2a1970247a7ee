#!/usr/bin/env python3
"""Where the engine side of a paired benchmark pays more than its baseline: instructions and
level-1 cache misses, by area of the code and by function, from callgrind's cache simulation.

    bench/miss_profile.py [--bench BENCH] [--filter FILTER] [--top N]

BENCH defaults to the profile preset's bench_fight_bench when it is built (the release code with
debug information: costs are placed by source file), else the release build's, whose costs are
placed by library only. FILTER defaults to one fight size (Fight/sections:5/arrows:50). Under
valgrind the fight bench counts one round: ten game frames against the same ten bare Bullet
steps. The simulated last-level cache is given the size of this machine's level-2 cache, so that
its misses are the L2's. Bullet's step leaves the level-1 caches cold for the code that runs
around it: each line that code and its data touch is then a miss, and an instruction miss stalls
the processor's front end. An area is a folder of this repository (platform/ by its second level), a library the engine
calls into, or the library headers inlined into the engine's code. Needs valgrind (packages.txt).
"""
import argparse
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EVENTS = ["Ir", "I1mr", "D1mr", "D1mw", "ILmr", "DLmr", "DLmw"]


def l2_geometry():
    """The level-2 cache's size, ways and line, as valgrind's --LL takes them."""
    base = "/sys/devices/system/cpu/cpu0/cache"
    for index in sorted(glob.glob(base + "/index*")):
        try:
            level = open(index + "/level").read().strip()
            kind = open(index + "/type").read().strip()
            if level == "2" and kind in ("Unified", "Data"):
                size = open(index + "/size").read().strip()
                ways = open(index + "/ways_of_associativity").read().strip()
                line = open(index + "/coherency_line_size").read().strip()
                size_bytes = int(size[:-1]) * 1024 if size.endswith("K") else int(size)
                return f"{size_bytes},{ways},{line}"
        except (OSError, ValueError):
            continue
    return "1048576,16,64"


def area_of(obj, source):
    """The area of a cost: the library it ran in, or the source folder of the engine's code."""
    for marker, area in (("libBullet", "Bullet (library)"), ("libLinearMath", "Bullet (library)"),
                         ("libc.so", "C library"), ("libstdc++", "C++ library"), ("ld-linux", "dynamic loader")):
        if marker in obj:
            return area
    if source.startswith(ROOT + "/"):
        source = source[len(ROOT) + 1:]
    if source.startswith("/usr/include/bullet"):
        return "Bullet headers, inlined"
    if source.startswith("/usr/include/glm"):
        return "glm, inlined"
    if source.startswith("/usr/include"):
        return "standard library headers, inlined"
    if source.startswith("???"):
        return os.path.basename(obj) + " (no source information)"
    parts = source.split("/")
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def read_dump(dump):
    """Exclusive costs of one callgrind dump by (object, source file, function), in EVENTS order.
    A cost line after a calls= line is the call's inclusive cost and is left out."""
    tables = {"ob": {}, "fl": {}, "fn": {}}
    table_of = {"ob": "ob", "cob": "ob", "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl", "cfl": "fl", "fn": "fn", "cfn": "fn"}
    order = []
    costs = collections.defaultdict(lambda: [0] * len(EVENTS))
    obj = source = file = fn = "???"
    skip_next = False

    # A name is "(id) text" where it first appears and "(id)" after that.
    def name(kind, text):
        m = re.match(r"\((\d+)\)\s*(.*)$", text)
        if not m:
            return text
        table = tables[table_of[kind]]
        if m.group(2):
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1), "???")

    with open(dump, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, sep, rest = line.partition("=")
            if sep and key in table_of:
                value = name(key, rest)
                if key == "ob":
                    obj = value
                elif key == "fl":
                    source = file = value
                elif key in ("fi", "fe"):
                    file = value
                elif key == "fn":
                    fn, file = value, source
                continue
            if line.startswith("events:"):
                order = [EVENTS.index(e) if e in EVENTS else -1 for e in line.split()[1:]]
                continue
            if line.startswith("calls="):
                skip_next = True
                continue
            if not (line[0].isdigit() or line[0] in "+-*"):
                continue
            if skip_next:
                skip_next = False
                continue
            fields = line.split()[1:]
            target = costs[(obj, file, fn)]
            for i, v in enumerate(fields):
                if i < len(order) and order[i] >= 0:
                    target[order[i]] += int(v)
    return costs


def by_function(costs):
    out = collections.defaultdict(lambda: [0] * len(EVENTS))
    for (_obj, _file, fn), v in costs.items():
        for i, x in enumerate(v):
            out[fn][i] += x
    return out


def difference(engine, baseline):
    names = set(engine) | set(baseline)
    zero = [0] * len(EVENTS)
    return {n: [e - b for e, b in zip(engine.get(n, zero), baseline.get(n, zero))] for n in names}


def l1_misses_first(row):
    _name, v = row
    return -(v[1] + v[2] + v[3])


def print_table(title, rows, top):
    print(f"\n{title}")
    print("%10s %8s %8s %8s %8s  %s" % ("Ir", "I1 miss", "D1r miss", "D1w miss", "L2 miss", ""))
    for name, v in rows[:top]:
        print("%10d %8d %8d %8d %8d  %s" % (v[0], v[1], v[2], v[3], v[4] + v[5] + v[6], name[:110]))


def main():
    p = argparse.ArgumentParser(prog="bench/miss_profile.py", description=__doc__.split("\n")[0])
    profiled = os.path.join(ROOT, "build/profile/bench_fight_bench")
    p.add_argument("--bench", default=profiled if os.path.exists(profiled) else os.path.join(ROOT, "build/release/bench_fight_bench"))
    p.add_argument("--filter", default="Fight/sections:5/arrows:50")
    p.add_argument("--top", type=int, default=25)
    a = p.parse_args()
    if not os.access(a.bench, os.X_OK):
        sys.exit(f"bench/miss_profile.py: no benchmark at {a.bench}; build it first (cmake --build build/release)")
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "valgrind.log")
        with open(log, "w") as err:
            run = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--cache-sim=yes",
                                  "--LL=" + l2_geometry(), "--callgrind-out-file=" + os.path.join(work, "cg.out"),
                                  a.bench, "--benchmark_filter=" + a.filter, "--benchmark_min_time=0.0001"],
                                 stdout=subprocess.DEVNULL, stderr=err)
        if run.returncode != 0:
            sys.stderr.write(open(log).read())
            sys.exit(1)
        dumps = {}
        for dump in glob.glob(os.path.join(work, "cg.out.*")):
            text = open(dump, errors="replace").read(4096)
            m = re.search(r"^desc: Trigger: Client Request: (\S+)/(baseline|engine)$", text, re.M)
            if m:
                dumps.setdefault(m.group(1), {})[m.group(2)] = dump
        if not dumps:
            sys.exit(f"bench/miss_profile.py: no paired regions matched '{a.filter}'")
        for label in sorted(dumps):
            sides = dumps[label]
            if set(sides) != {"baseline", "engine"}:
                continue
            engine, baseline = read_dump(sides["engine"]), read_dump(sides["baseline"])
            totals = [[sum(v[i] for v in side.values()) for i in range(len(EVENTS))] for side in (baseline, engine)]
            print(f"== {label}")
            print("%10s %10s %10s %10s %10s  %s" % ("Ir", "I1 miss", "D1r miss", "D1w miss", "L2 miss", ""))
            for name, t in zip(("baseline", "engine"), totals):
                print("%10d %10d %10d %10d %10d  %s" % (t[0], t[1], t[2], t[3], t[4] + t[5] + t[6], name))
            areas = collections.defaultdict(lambda: [0] * len(EVENTS))
            for side, sign in ((engine, 1), (baseline, -1)):
                for (obj, file, _fn), v in side.items():
                    for i, x in enumerate(v):
                        areas[area_of(obj, file)][i] += sign * x
            print_table("The engine's extra, by area (L1 misses first):", sorted(areas.items(), key=l1_misses_first), a.top)
            if not any(file.startswith(ROOT + "/") for (_obj, file, _fn) in engine):
                print("(no debug information in this build: its own code is one area; see --help)")
            extra = difference(by_function(engine), by_function(baseline))
            print_table("The engine's extra, by function:", sorted(extra.items(), key=l1_misses_first), a.top)
            print()


if __name__ == "__main__":
    main()
