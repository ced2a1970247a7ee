#!/usr/bin/env bash
# Counts the instructions of each paired benchmark's baseline and engine passes with callgrind
# and prints their ratio, one line per pair:  bench/instruction_ratios.sh [BENCH] [FILTER]
# BENCH defaults to the release build's bench_core_bench; FILTER is a --benchmark_filter regex.
# For the fight: bench/instruction_ratios.sh build/release/bench_fight_bench (one round of ten
# frames of each fight size against ten bare Bullet steps, and one level load against its bare
# parse and build). Needs valgrind (packages.txt).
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
done | sort | awk '
    { split($1, part, "/"); side = part[length(part)]; key = substr($1, 1, length($1) - length(side) - 1);
      ir[key, side] = $2; keys[key] = 1 }
    END { for (k in keys) printf "%-28s %14d %14d %8.2f\n", k, ir[k, "baseline"], ir[k, "engine"],
                                 ir[k, "baseline"] ? ir[k, "engine"] / ir[k, "baseline"] : 0 }' |
    sort | { printf "%-28s %14s %14s %8s\n" pair "baseline Ir" "engine Ir" ratio; cat; }
