#!/usr/bin/env bash
# Counts the instructions of each paired benchmark's baseline and engine passes with callgrind
# and prints their ratio, one line per pair:  bench/instruction_ratios.sh [BENCH] [FILTER]
# BENCH defaults to the release build's bench_core_bench; FILTER is a --benchmark_filter regex.
# For the fight: bench/instruction_ratios.sh build/release/bench_fight_bench (one round of ten
# frames of each fight size against ten bare Bullet steps, and one level load against its bare
# parse and build); with GB_FIGHT_ALL_ROUNDS=1 all 21 rounds, reporting the round with the median
# ratio and the range. Needs valgrind (packages.txt).
set -euo pipefail
bench=${1:-build/release/bench_core_bench}
filter=${2:-.}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
    "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.0001 >/dev/null 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }
# Each region is a dump: "desc: Trigger: Client Request: <label>" and its "summary: <Ir>".
for f in "$out"/cg.out.*; do
    label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    ir=$(sed -n 's/^summary: //p' "$f")
    [ -n "$label" ] && echo "$label $ir"
done | awk '
    # A label "<pair>#<round>/<side>" is one round of several: the pair shows its median round.
    { split($1, part, "/"); side = part[length(part)]; key = substr($1, 1, length($1) - length(side) - 1);
      ir[key, side] = $2; rounds[key] = 1 }
    END {
        for (r in rounds) {
            pair = r; sub(/#[0-9]+$/, "", pair);
            ratio = ir[r, "baseline"] ? ir[r, "engine"] / ir[r, "baseline"] : 0;
            n = ++count[pair]; rr[pair, n] = r; ratios[pair, n] = ratio;
        }
        for (p in count) {
            n = count[p];
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j)
                if (ratios[p, j] < ratios[p, i]) {
                    t = ratios[p, i]; ratios[p, i] = ratios[p, j]; ratios[p, j] = t;
                    t = rr[p, i]; rr[p, i] = rr[p, j]; rr[p, j] = t;
                }
            m = rr[p, int((n + 1) / 2)];
            printf "%-28s %14d %14d %8.2f %s\n", p, ir[m, "baseline"], ir[m, "engine"], ratios[p, int((n + 1) / 2)],
                   (n > 1 ? sprintf("(median of %d rounds, %.2f to %.2f)", n, ratios[p, 1], ratios[p, n]) : "");
        }
    }' |
    sort | { printf "%-28s %14s %14s %8s\n" pair "baseline Ir" "engine Ir" ratio; cat; }
