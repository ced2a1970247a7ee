#pragma once
// LabTable: the lab's results as files: the CSV of fights (one row each, in fight order), read
// back for `lab merge`, and the summary table (win rate per preset and opponent with its Wilson
// 95% interval, mean fight length) in Markdown, which reads as plain text too. The summary is a
// function of the rows and the run's description alone, so shards merged give a single run's.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/lab_fight.hpp"

namespace gb {

// What a run (or a shard of one) was: enough to tell shards of the same run apart from others.
struct LabRunInfo {
    std::string scene;
    std::string levelHash;               // of the level file's bytes
    uint64_t seed = 1;
    int64_t fights = 0;                  // of the whole run
    int shard = 0, shards = 1;
    std::vector<std::string> presets;    // in the level's order ("-" alone for a level without)
    std::vector<std::string> opponents;
};

std::string LabCsvHeader();
void WriteLabCsv(std::ostream& out, const std::vector<LabFightRecord>& rows);
// Reads a CSV written by WriteLabCsv; false with `problem` (naming the line) on anything else.
bool ReadLabCsv(std::istream& in, std::vector<LabFightRecord>& rows, std::string& problem);

std::string LabRunInfoJson(const LabRunInfo& info);
bool ReadLabRunInfo(const std::string& json, LabRunInfo& info, std::string& problem);

// The Wilson score interval of `wins` in `n` at 95% (z = 1.96); n > 0.
struct WilsonInterval {
    double low = 0, high = 0;
};
WilsonInterval Wilson95(int64_t wins, int64_t n);

// The summary of `rows` (all of one run or one shard of it).
std::string LabSummary(const LabRunInfo& info, const std::vector<LabFightRecord>& rows);

}  // namespace gb
