/*
 * Holds the settings that the two parsers fill and the lab command reads. A caller starts from a
 * default struct, and the parser overwrites only what the command line names, apart from the
 * number of jobs. The values can be relied on only after ParseOutcome::Ok.
 */
#pragma once
// Command-line options of `gridbrawl lab` and `gridbrawl lab merge`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sim_options.hpp"

namespace gb {

// After a successful parse, fights is at least 1, 0 <= shard < shards <= fights, and replay is
// below fights; RunLab's slice arithmetic builds on this.
struct LabOptions {
    std::filesystem::path level;
    int64_t fights = 0;
    uint64_t seed = 1;
    int jobs = 1;                      // default: the machine's cores
    std::filesystem::path out = "lab-results";
    int shard = 0, shards = 1;         // play slice `shard` (from 0) of `shards`
    double fightTimeout = 120;         // wall-clock seconds before a fight is stopped
    bool plot = true;
    // -1 means play the slice; 0 is a real fight, so test for 0 or more.
    int64_t replay = -1;               // play only this fight of the run, printing its log
};

struct LabMergeOptions {
    // The order given matters only for messages and for which run the others are compared with:
    // the first one's.
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path out = "lab-merged";
    bool plot = true;
};

// Limits and defaults are written out by hand here, so a change in the parser or in the structs
// must be repeated in this text.
inline constexpr const char* kLabUsage =
    "usage: gridbrawl lab --level FILE --fights N [--seed S] [--jobs J] [--out DIR] [--shard I/N]\n"
    "                     [--fight-timeout SECONDS] [--no-plot] [--replay I]\n"
    "       gridbrawl lab merge DIR... [--out DIR] [--no-plot]\n"
    "Plays N fights headless, each an autoplay attempt with a build drawn at random from one of the\n"
    "level's presets against one of its opponents, taken in turn, in parallel processes; writes\n"
    "DIR/fights.csv (one row a fight), DIR/summary.md (win rate per preset and opponent) and\n"
    "DIR/plot.png, and prints the summary.\n"
    "  --level FILE            the level to play (required)\n"
    "  --fights N              fights in the whole run, 1 to 100000000 (required)\n"
    "  --seed S                the run's seed (default 1): with the index, it decides each fight\n"
    "  --jobs J                fights played at once, 1 to 256 (default: the machine's cores)\n"
    "  --out DIR               where the results go (default lab-results; merge: lab-merged)\n"
    "  --shard I/N             play only slice I (0 to N-1) of the run split in N; merge the slices\n"
    "                          with 'gridbrawl lab merge'\n"
    "  --fight-timeout SECONDS a fight still running after this much wall time is stopped and\n"
    "                          counted as a timeout (default 120)\n"
    "  --no-plot               write no plot\n"
    "  --replay I              play fight I of the run alone and print its log, as 'gridbrawl sim'\n"
    "                          does; the sim command line it runs goes to stderr\n";

// On Error `problem` holds the reason, and `options` may already hold the values read before it.
ParseOutcome ParseLabOptions(const std::vector<std::string>& args, LabOptions& options, std::string& problem);
// `args` are the words after "merge".
ParseOutcome ParseLabMergeOptions(const std::vector<std::string>& args, LabMergeOptions& options, std::string& problem);

}  // namespace gb
