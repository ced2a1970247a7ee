#!/usr/bin/env python3
"""Compares the fight bench's time ratios of two or more builds in one run.

    bench/compare_fight.py [--runs N] BENCH [BENCH ...]

Each BENCH is a bench_fight_bench (of another tree, or another build of the same one). The
programs are run in turn N times (20 unless told), each starting the turn at the next program, so
that a slow spell of a shared machine falls on every side alike. For each fight size it prints the
median over the runs of each program's ratio of the game's frame to the bare Bullet step, and of
Bullet's ticks inside the frame to the bare copy's. Give one program twice to see the noise of a
comparison on this machine.
"""
import argparse
import collections
import statistics
import subprocess
import sys


def run_once(bench):
    """The fight rows of one run's table: {label: (ratio, tick ratio or None)}."""
    out = subprocess.run([bench, "--benchmark_filter=Fight"], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"{bench} failed ({out.returncode}):\n{out.stderr}")
    rows = {}
    for line in out.stdout.splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[0].startswith("fight/"):
            tick = None if parts[4] == "-" else float(parts[4])
            rows[parts[0]] = (float(parts[3]), tick)
    if not rows:
        sys.exit(f"{bench} printed no fight table")
    return rows


def size_key(label):
    """fight/10s/50a sorts by sections, then arrows."""
    _, sections, arrows = label.split("/")
    return int(sections[:-1]), int(arrows[:-1])


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=20)
    p.add_argument("benches", nargs="+")
    args = p.parse_args()
    ratios = collections.defaultdict(list)  # (label, program) -> ratios
    ticks = collections.defaultdict(list)
    n = len(args.benches)
    for run in range(args.runs):
        for turn in range(n):
            program = (run + turn) % n
            for label, (ratio, tick) in run_once(args.benches[program]).items():
                ratios[label, program].append(ratio)
                if tick is not None:
                    ticks[label, program].append(tick)
        print(f"run {run + 1} of {args.runs}", file=sys.stderr, end="\r")
    print(file=sys.stderr)
    for i, bench in enumerate(args.benches):
        print(f"[{i}] {bench}")
    header = "".join(f"  [{i}] ratio  tick" for i in range(n))
    print(f"{'fight':16s}{header}")
    for label in sorted({label for label, _ in ratios}, key=size_key):
        cells = ""
        for i in range(n):
            tick = ticks.get((label, i))
            cells += f"  {statistics.median(ratios[label, i]):9.3f} {statistics.median(tick) if tick else float('nan'):5.3f}"
        print(f"{label:16s}{cells}")
    print(f"medians of {args.runs} runs each")


if __name__ == "__main__":
    main()
