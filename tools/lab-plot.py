#!/usr/bin/python3
"""Draws the balance lab's plot from its CSV: the player's win rate per preset against each
opponent, with Wilson 95% intervals as error bars. `gridbrawl lab` runs it on its own output;
by hand: tools/lab-plot.py lab-results/fights.csv plot.png"""
import csv
import math
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402

Z = 1.959963984540054


def wilson(wins, n):
    p = wins / n
    denominator = 1 + Z * Z / n
    centre = (p + Z * Z / (2 * n)) / denominator
    half = Z * math.sqrt(p * (1 - p) / n + Z * Z / (4 * n * n)) / denominator
    return max(0.0, centre - half), min(1.0, centre + half)


def main(csv_path, png_path):
    cells = {}
    presets, opponents = [], []
    with open(csv_path, newline="") as f:
        for row in csv.DictReader(f):
            preset, opponent = row["preset"], row["opponent"]
            if preset not in presets:
                presets.append(preset)
            if opponent not in opponents:
                opponents.append(opponent)
            fights, wins = cells.get((preset, opponent), (0, 0))
            cells[(preset, opponent)] = (fights + 1, wins + (row["outcome"] == "won"))
    fights = sum(n for n, _ in cells.values())
    width = 0.8 / max(1, len(opponents))
    figure, axes = plt.subplots(figsize=(max(6, 1.6 * len(presets) * max(1, len(opponents)) ** 0.5), 4.5))
    for k, opponent in enumerate(opponents):
        xs, rates, low, high = [], [], [], []
        for i, preset in enumerate(presets):
            if (preset, opponent) not in cells:
                continue
            n, wins = cells[(preset, opponent)]
            lo, hi = wilson(wins, n)
            xs.append(i + (k - (len(opponents) - 1) / 2) * width)
            rates.append(wins / n)
            low.append(wins / n - lo)
            high.append(hi - wins / n)
        axes.bar(xs, rates, width, yerr=[low, high], capsize=3, label=opponent)
    axes.set_xticks(range(len(presets)))
    axes.set_xticklabels(presets)
    axes.set_ylim(0, 1)
    axes.set_ylabel("player's win rate (Wilson 95% interval)")
    axes.set_xlabel("preset")
    axes.set_title(f"Balance lab: {fights} fights")
    axes.legend(title="opponent")
    figure.tight_layout()
    figure.savefig(png_path, dpi=100)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: lab-plot.py FIGHTS.csv PLOT.png")
    main(sys.argv[1], sys.argv[2])
