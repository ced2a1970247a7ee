// `gridbrawl lab` on the shipped level, as a designer runs it: fifty fights give fifty rows and a
// summary whose counts and win rates add up; shards merged give the unsharded run's files byte for
// byte; a fight past the wall-clock limit is a timeout row, not a hung lab; bad arguments and
// mismatched shards are refused with a message. The pieces the command is made of (the plan of a
// fight, the reading of its log, the Wilson interval) are checked in-process.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/lab_fight.hpp"
#include "app/lab_table.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/sim_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/content/levels/arena.json";
// Other numbers below depend on this one: the partial merge expects 34 missing fights, which is 50
// less the 16 in shard 0 of 3, and the replayed fights 7 and 30 must lie below it.
constexpr int kFights = 50;

// What one run of the command leaves to check: its status and standard output in `result`, its
// standard error in `err`.
struct LabRun {
    CommandResult result;
    std::string err;
};

// Runs the `lab` command with standard error sent to a file in `dir` named after `tag`, then reads
// that file back. Runs that share a directory and a tag share the file, which is harmless as long
// as each is read before the next starts, as it is here.
LabRun Lab(const TempDir& dir, std::vector<std::string> args, const std::string& tag) {
    args.insert(args.begin(), "lab");
    LabRun run;
    run.result = RunGridbrawl(args, (dir / ("err-" + tag)).string());
    run.err = ReadBytes(dir / ("err-" + tag));
    return run;
}

// The level, seed and job count are fixed, so runs made from these arguments differ only in the
// output directory and the number of fights. The shard and replay tests rely on this to compare
// their results with the whole run.
std::vector<std::string> RunArgs(const TempDir& dir, const std::string& out, int fights = kFights) {
    return {"--level", kLevel, "--fights", std::to_string(fights), "--jobs", "4", "--seed", "5",
            "--out", (dir / out).string()};
}

// One row of the summary table.
struct SummaryRow {
    // `other` is for fights neither won nor lost, such as timeouts, so that the three counts add
    // up to `fights`.
    std::string preset, opponent;
    int fights = 0, won = 0, lost = 0, other = 0;
    double rate = 0, low = 0, high = 0;
};

// Picks the table's rows out of the printed summary. Lines that do not have the row's shape are
// passed over, because the counts must be digits; a change of the table's layout would therefore
// show up as too few rows and not as a parse error.
std::vector<SummaryRow> SummaryRows(const std::string& summary) {
    const std::regex row(R"(\| (\S+) \| (\S+) \| (\d+) \| (\d+) \| (\d+) \| (\d+) \| ([\d.]+)% \| ([\d.]+)% - ([\d.]+)% \|)");
    std::vector<SummaryRow> rows;
    for (const auto& line : SplitLines(summary)) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        rows.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                        std::stod(m[7]), std::stod(m[8]), std::stod(m[9])});
    }
    return rows;
}

// The fifty-fight run is shared by the tests that read it.
class LabFifty : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the costly run is not repeated. The
    // directory has to exist before the run that writes into it.
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        s_run = new LabRun(Lab(*s_dir, RunArgs(*s_dir, "whole"), "whole"));
    }
    // Runs once after the last test of the suite. Nothing in the tests may delete these two.
    static void TearDownTestSuite() {
        delete s_run;
        delete s_dir;
    }
    static std::string Whole(const std::string& file) { return ReadBytes(*s_dir / "whole" / file); }
    // Static, as googletest makes a new fixture object for each test while the run has to outlast
    // them.
    static TempDir* s_dir;
    static LabRun* s_run;
};
TempDir* LabFifty::s_dir = nullptr;
LabRun* LabFifty::s_run = nullptr;

TEST_F(LabFifty, TheCsvHasOneRowAFightAndTheSummaryAddsUp) {
    // Without a finished run there are no files to read, so the test stops here.
    ASSERT_EQ(s_run->result.status, 0) << s_run->err;
    const auto lines = SplitLines(Whole("fights.csv"));
    // One header line and one line a fight.
    ASSERT_EQ(lines.size(), 1u + kFights);
    EXPECT_EQ(lines[0], LabCsvHeader());
    std::istringstream csv(Whole("fights.csv"));
    std::vector<LabFightRecord> fights;
    std::string problem;
    ASSERT_TRUE(ReadLabCsv(csv, fights, problem)) << problem;
    // Counts the fights of each preset and opponent pair from the CSV, to be held against the
    // summary's own rows below.
    std::map<std::pair<std::string, std::string>, int> perCell;
    for (int i = 0; i < kFights; ++i) {
        const LabFightRecord& f = fights[static_cast<size_t>(i)];
        // The rows must be in the order of the fights, although four jobs play them at once.
        EXPECT_EQ(f.index, i);
        EXPECT_TRUE(f.outcome == "won" || f.outcome == "lost") << "fight " << i << ": " << f.outcome;
        EXPECT_GE(f.parts, 1);
        EXPECT_GT(f.duration, 0);
        EXPECT_TRUE(f.spend <= f.budget || f.parts == 1) << "within the budget, or the cheapest part alone";
        ++perCell[{f.preset, f.opponent}];
    }
    // Every preset meets every opponent, as evenly as fifty fights allow.
    int least = kFights, most = 0;
    // For example, 50 fights over 12 pairs would be 4 or 5 a pair, a spread of 1. Pairs that were
    // never played are not in the map, so this compares only those seen.
    for (const auto& [cell, n] : perCell) least = std::min(least, n), most = std::max(most, n);
    EXPECT_LE(most - least, 1);

    const auto rows = SummaryRows(s_run->result.out);
    // One row for each pair and a last one for the whole run.
    ASSERT_EQ(rows.size(), perCell.size() + 1) << s_run->result.out;
    EXPECT_EQ(s_run->result.out, Whole("summary.md")) << "the summary printed is the one written";
    const SummaryRow& all = rows.back();
    EXPECT_EQ(all.preset, "all");
    EXPECT_EQ(all.fights, kFights);
    int fightsSum = 0, wonSum = 0;
    // Stops one short, to keep the "all" row out of the sums it is compared with.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const SummaryRow& r = rows[i];
        SCOPED_TRACE(r.preset + " vs " + r.opponent);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(r.fights, (perCell[{r.preset, r.opponent}]));
        EXPECT_EQ(r.won + r.lost + r.other, r.fights);
        // The tolerance allows for a rate rounded to one decimal: 1 win in 3 is 33.333, and 33.3
        // is within 0.05 of it.
        EXPECT_NEAR(r.rate, 100.0 * r.won / r.fights, 0.05);
        EXPECT_LE(r.low, r.rate);
        EXPECT_GE(r.high, r.rate);
        fightsSum += r.fights;
        wonSum += r.won;
    }
    EXPECT_EQ(fightsSum, kFights);
    EXPECT_EQ(wonSum, all.won);
    EXPECT_NEAR(all.rate, 100.0 * all.won / kFights, 0.05);

    // The plot beside them, where python3-matplotlib is there to draw it.
    if (std::system("/usr/bin/python3 -c 'import matplotlib' 2>/dev/null") == 0)
        EXPECT_EQ(Whole("plot.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << s_run->err;
    else
        EXPECT_NE(s_run->err.find("lab: no plot"), std::string::npos) << s_run->err;
}

TEST_F(LabFifty, ShardsMergedGiveTheUnshardedRunsFiles) {
    // The comparisons below need the whole run's files.
    ASSERT_EQ(s_run->result.status, 0) << s_run->err;
    // Three uneven slices, merged in another order than played.
    for (const char* shard : {"0", "1", "2"}) {
        // The same arguments as the whole run, so each shard plays its slice of the same fights
        // into a directory of its own.
        auto args = RunArgs(*s_dir, std::string("shard") + shard);
        args.insert(args.end(), {"--shard", std::string(shard) + "/3", "--no-plot"});
        const LabRun run = Lab(*s_dir, args, std::string("shard") + shard);
        ASSERT_EQ(run.result.status, 0) << run.err;
    }
    const std::string merged = (*s_dir / "merged").string();
    // Shard 2 comes first here, so matching files show that the merge puts the fights back in
    // order by itself.
    const LabRun merge = Lab(*s_dir,
                             {"merge", (*s_dir / "shard2").string(), (*s_dir / "shard0").string(),
                              (*s_dir / "shard1").string(), "--out", merged, "--no-plot"},
                             "merge");
    ASSERT_EQ(merge.result.status, 0) << merge.err;
    // Compared as bytes, so a difference in rounding or line order would fail as well.
    EXPECT_EQ(ReadBytes(std::filesystem::path(merged) / "summary.md"), Whole("summary.md"));
    EXPECT_EQ(ReadBytes(std::filesystem::path(merged) / "fights.csv"), Whole("fights.csv"));
    EXPECT_EQ(merge.result.out, s_run->result.out);

    // A shard left out: the summary covers what is there, and the merge says what is missing.
    const LabRun partial =
        Lab(*s_dir, {"merge", (*s_dir / "shard0").string(), "--out", (*s_dir / "partial").string(), "--no-plot"},
            "partial");
    // Status 1 marks a merge with fights missing, unlike the 2 of a refusal below. Shard 0 holds
    // 16 of the 50 fights, which leaves 34.
    EXPECT_EQ(partial.result.status, 1);
    EXPECT_NE(partial.err.find("34 of the run's 50 fights are in none of the shards"), std::string::npos)
        << partial.err;
    // The same shard twice, or a shard of another run, is refused.
    const LabRun twice =
        Lab(*s_dir, {"merge", (*s_dir / "shard0").string(), (*s_dir / "shard0").string(), "--no-plot"}, "twice");
    EXPECT_EQ(twice.result.status, 2);
    EXPECT_NE(twice.err.find("fight 0 is in both"), std::string::npos) << twice.err;
    // The same level and seed but three fights instead of fifty, which is enough to make it
    // another run.
    auto other = RunArgs(*s_dir, "other", 3);
    other.insert(other.end(), {"--no-plot"});
    ASSERT_EQ(Lab(*s_dir, other, "other").result.status, 0);
    const LabRun mixed =
        Lab(*s_dir, {"merge", (*s_dir / "shard0").string(), (*s_dir / "other").string(), "--no-plot"}, "mixed");
    EXPECT_EQ(mixed.result.status, 2);
    EXPECT_NE(mixed.err.find("is of another run"), std::string::npos) << mixed.err;
}

// A row of the CSV played again alone gives the same fight: its log has the row's build and outcome.
TEST_F(LabFifty, AFightReplayedAloneIsTheRowsFight) {
    ASSERT_EQ(s_run->result.status, 0) << s_run->err;
    const auto lines = SplitLines(Whole("fights.csv"));
    // Two fights from different parts of the run; both must be below kFights.
    for (const int fight : {7, 30}) {
        SCOPED_TRACE("fight " + std::to_string(fight));
        // The replay takes the run's own arguments, since the fight's plan follows from them and
        // the index. The output directory is named only to check afterwards that it was not made.
        auto args = RunArgs(*s_dir, "unused");
        args.insert(args.end(), {"--replay", std::to_string(fight)});
        const LabRun replay = Lab(*s_dir, args, "replay");
        ASSERT_EQ(replay.result.status, 0) << replay.err;
        EXPECT_NE(replay.err.find("lab: fight " + std::to_string(fight) + " is: gridbrawl sim "), std::string::npos);
        LabFightRecord record;
        // The replay's standard output is the fight's log, read at 60 frames a second.
        ReadFightLog(replay.result.out, 1.0 / 60, record);
        std::istringstream row(lines[0] + "\n" + lines[static_cast<size_t>(fight) + 1] + "\n");
        std::vector<LabFightRecord> rows;
        std::string problem;
        ASSERT_TRUE(ReadLabCsv(row, rows, problem)) << problem;
        // The build, outcome, spend and budget are compared; durations and damage are left out.
        EXPECT_EQ(record.build, rows[0].build);
        EXPECT_EQ(record.outcome, rows[0].outcome);
        EXPECT_EQ(record.spend, rows[0].spend);
        EXPECT_EQ(record.budget, rows[0].budget);
    }
    EXPECT_FALSE(std::filesystem::exists(*s_dir / "unused")) << "a replay writes no results";
}

// A fight still running at the wall-clock limit is stopped and counted; the lab goes on.
TEST(Lab, AFightPastTheWallClockLimitIsATimeoutRow) {
    TempDir dir;
    auto args = RunArgs(dir, "slow", 3);
    // A limit this short has passed before a fight can end, so all three are stopped.
    args.insert(args.end(), {"--fight-timeout", "0.000001", "--no-plot"});
    const LabRun run = Lab(dir, args, "slow");
    // Fights that time out are results like others, so the command itself still succeeds.
    ASSERT_EQ(run.result.status, 0) << run.err;
    const auto lines = SplitLines(ReadBytes(dir / "slow" / "fights.csv"));
    ASSERT_EQ(lines.size(), 4u);
    // The commas on both sides make this match a whole field.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].find(",timeout,"), std::string::npos) << lines[i];
    EXPECT_NE(run.err.find("stopped at the wall-clock limit"), std::string::npos) << run.err;
    // No wins and no losses: all three fights are in the last count.
    EXPECT_NE(run.result.out.find("| all | all | 3 | 0 | 0 | 3 |"), std::string::npos) << run.result.out;
}

// A level whose every fight fails: its grid asks for more tiles than a scene holds, so each
// `sim` stops with exit status 1 at its first frame. Each fight is an error row, with the reason
// on stderr, and the lab still finishes.
TEST(Lab, AFightWhoseProcessFailsIsAnErrorRow) {
    TempDir dir;
    // The grid asks for 1000 * 100 = 100000 tiles, which together with the level's other objects
    // goes past the limit of 100000 named in the message checked below.
    WriteBytes(dir / "broken.json", R"({"format": 1, "scene": "broken",
        "templates": {"tile": {"name": "Tile"}, "car": {"name": "Car"}},
        "enemies": {"dummy": {"EnemyObjectPrefab": "template:car"}},
        "objects": [
          {"name": "Enemies", "components": [{"type": "EnemyManager", "DifferentEnemys": ["enemy:dummy"]}]},
          {"name": "Grid", "components": [
            {"type": "CreateTiledGrid", "c_BaseTilePrefab": "template:tile", "c_BaseTileWidth": 1,
             "c_BaseTileHeight": 1, "AmountOfTilesOnXAxis": 1000, "AmountOfTilesOnYAxis": 100,
             "PlayerPositionX": 0, "PlayerPositionY": 0},
            {"type": "InventoryItemManagement"}]}]})");
    const LabRun run = Lab(dir, {"--level", (dir / "broken.json").string(), "--fights", "2", "--jobs", "2", "--out",
                                 (dir / "out").string(), "--no-plot"},
                           "broken");
    ASSERT_EQ(run.result.status, 0) << run.err;
    const auto lines = SplitLines(ReadBytes(dir / "out" / "fights.csv"));
    // The header and the two failed fights, which keep their rows.
    ASSERT_EQ(lines.size(), 3u);
    // The level lists no presets, so a dash stands in that column, while the opponent is still
    // named. No build was logged, so the fields between are zero or empty.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].find(",-,dummy,0,,0,0,error,"), std::string::npos) << lines[i];
    EXPECT_NE(run.err.find("failed: exit status 1: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("past 100000 live objects"), std::string::npos) << run.err;
}

// One refused command line: its arguments and a piece of the message expected on standard error.
// The base comes first in the initialiser, which is why each name in the table has braces of its
// own.
struct LabArgsCase : NamedCase {
    std::vector<std::string> args;
    const char* message;
};

class LabArguments : public ::testing::TestWithParam<LabArgsCase> {};

// A refusal must leave standard output empty, so a script that reads it never takes a message for
// a result.
TEST_P(LabArguments, AreRefusedWithAMessageAndExitTwo) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    // The table writes LEVEL for the shipped level's path. Every occurrence is replaced, so in the
    // OutputIsAFile case the output path becomes the level file too, which cannot be made a
    // directory.
    for (auto& a : args)
        if (a == "LEVEL") a = kLevel;
    const LabRun run = Lab(dir, args, "bad");
    EXPECT_EQ(run.result.status, 2);
    EXPECT_EQ(run.result.out, "");
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The limits sit just past the last valid value: with three shards the indexes are 0 to 2, so 3/3
// is refused, and with five fights --replay 5 is one too far.
INSTANTIATE_TEST_SUITE_P(
    Bad, LabArguments,
    ::testing::Values(
        LabArgsCase{{"NoLevel"}, {"--fights", "5"}, "'--level FILE' is required"},
        LabArgsCase{{"NoFights"}, {"--level", "LEVEL"}, "'--fights N' is required"},
        LabArgsCase{{"ZeroFights"}, {"--level", "LEVEL", "--fights", "0"}, "expected a number of fights"},
        LabArgsCase{{"ZeroJobs"}, {"--level", "LEVEL", "--fights", "5", "--jobs", "0"}, "expected a number of jobs"},
        LabArgsCase{{"ShardPastTheLast"}, {"--level", "LEVEL", "--fights", "5", "--shard", "3/3"}, "expected I/N"},
        LabArgsCase{{"ShardWithoutSlash"}, {"--level", "LEVEL", "--fights", "5", "--shard", "1"}, "expected I/N"},
        LabArgsCase{{"MoreShardsThanFights"}, {"--level", "LEVEL", "--fights", "2", "--shard", "0/3"},
                    "cannot make 3 slices"},
        LabArgsCase{{"UnknownArgument"}, {"--level", "LEVEL", "--fights", "5", "--fast"}, "unknown argument '--fast'"},
        LabArgsCase{{"MissingValue"}, {"--level", "LEVEL", "--fights"}, "'--fights' needs a value"},
        LabArgsCase{{"LevelNotThere"}, {"--level", "/nonexistent/level.json", "--fights", "5"}, "/nonexistent/level.json"},
        LabArgsCase{{"OutputIsAFile"}, {"--level", "LEVEL", "--fights", "5", "--out", "LEVEL"},
                    "cannot make the output directory"},
        LabArgsCase{{"ReplayPastTheRun"}, {"--level", "LEVEL", "--fights", "5", "--replay", "5"},
                    "the run has fights 0 to 4"},
        LabArgsCase{{"MergeOfNothing"}, {"merge"}, "name the directories of the shards"},
        LabArgsCase{{"MergeOfAnotherDirectory"}, {"merge", "/"}, "no run.json"}),
    CaseName);

// In-process: the pieces of a fight.

TEST(LabFightPlan, IsAFunctionOfTheRunSeedAndIndexAndTakesEveryPairInTurn) {
    // Three presets and two opponents make six pairs, which is why the loop below plans six
    // fights.
    LabRoster roster;
    roster.presets = {"a", "b", "c"};
    roster.opponents = {"x", "y"};
    roster.minBudgetMultiplier = 0.5f;
    roster.maxBudgetMultiplier = 0.8f;
    std::set<std::pair<int, int>> pairs;
    std::set<uint64_t> seeds;
    for (int64_t i = 0; i < 6; ++i) {
        const LabFightPlan plan = PlanLabFight(9, i, roster);
        // Planned twice with the same input: any hidden state or clock in the plan would make the
        // two differ.
        const LabFightPlan again = PlanLabFight(9, i, roster);
        EXPECT_EQ(plan.seed, again.seed);
        EXPECT_EQ(plan.budgetMultiplier, again.budgetMultiplier);
        EXPECT_GE(plan.budgetMultiplier, 0.5f);
        EXPECT_LE(plan.budgetMultiplier, 0.8f);
        // Whole numbers below 2 to the power 53 can be held exactly in a double, so a seed in this
        // range keeps its value even where numbers are doubles.
        EXPECT_LT(plan.seed, 1ull << 53);
        pairs.insert({plan.preset, plan.opponent});
        seeds.insert(plan.seed);
        EXPECT_NE(plan.seed, PlanLabFight(10, i, roster).seed) << "another run seed, other fights";
    }
    // Six fights giving six different pairs means none was met twice before all had their turn.
    EXPECT_EQ(pairs.size(), 6u) << "six fights meet every preset-opponent pair once";
    EXPECT_EQ(seeds.size(), 6u);
}

TEST(LabFightLog, GivesTheBuildTheFirstOutcomeItsLengthAndTheDamageByWeapon) {
    // A made-up log with the traps the reader must avoid: hits from both sides, an outcome logged
    // under two names, and a later, contrary outcome at frame 400. Each line starts with its frame
    // number.
    const std::string log =
        "0 INFO opponent: 0 crate_crawler\n"
        "86 INFO autoplay: wheel placed; spend $30 of $189\n"
        "104 INFO autoplay: mace placed; spend $80 of $189\n"
        "104 INFO autoplay: built 2 parts, spend $80 of $189\n"
        "120 INFO autoplay: press FIGHT at 540 400\n"
        "300 INFO weapon hit: kind=mace side=player target=Section damage=12.5\n"
        "310 INFO weapon hit: kind=crossbow side=opponent target=Core damage=4\n"
        "320 INFO weapon hit: kind=mace side=player target=Core damage=7.25\n"
        "330 INFO weapon hit: kind=flamethrower side=player target=Core damage=0.75\n"
        "360 INFO PLAYER WON\n"
        "360 INFO TRACKING LEVEL COMPLETED\n"
        "400 INFO PLAYER LOST\n"
        "430 INFO autoplay: attempt 1 over: level completed\n";
    LabFightRecord record;
    ReadFightLog(log, 1.0 / 60, record);
    // The parts are joined in the order they were placed, and the spend is the final one, 80, not
    // the 30 logged after the first part.
    EXPECT_EQ(record.build, "wheel+mace");
    EXPECT_EQ(record.parts, 2);
    EXPECT_EQ(record.spend, 80);
    EXPECT_EQ(record.budget, 189);
    EXPECT_EQ(record.outcome, "won") << "the first outcome decides";
    // Counted from the press of FIGHT to the first outcome, not from frame 0: (360 - 120) / 60 = 4
    // seconds.
    EXPECT_DOUBLE_EQ(record.duration, 4.0);
    // The player's two mace hits added up, 12.5 + 7.25.
    EXPECT_DOUBLE_EQ(record.damage[2], 19.75);  // mace
    EXPECT_DOUBLE_EQ(record.damage[3], 0.75);   // flamethrower
    EXPECT_DOUBLE_EQ(record.damage[0], 0);      // the crossbow hit was the opponent's
    // Hits by the opponent's side are summed here and kept out of the damage by weapon.
    EXPECT_DOUBLE_EQ(record.damageTaken, 4);

    LabFightRecord stuck;
    // With no win or loss in the log, the line that ends the attempt decides. The frames agree
    // with it: 10920 - 120 = 10800, which is 180 seconds at 60 a second.
    ReadFightLog("120 INFO autoplay: press FIGHT at 540 400\n10920 INFO autoplay: attempt 1 over: timed out after 180 s\n",
                 1.0 / 60, stuck);
    EXPECT_EQ(stuck.outcome, "timeout");
}

// Wins out of n fights and the bounds expected for them, as fractions from 0 to 1 and not as
// percentages.
struct WilsonCase : NamedCase {
    int64_t wins, n;
    double low, high;
};

class Wilson : public ::testing::TestWithParam<WilsonCase> {};

// Reference values worked out by hand from the score interval's formula, z = 1.96.
TEST_P(Wilson, MatchesTheScoreInterval) {
    const WilsonInterval w = Wilson95(GetParam().wins, GetParam().n);
    // The reference values have four decimals, so the tolerance allows for their rounding and
    // little more.
    EXPECT_NEAR(w.low, GetParam().low, 5e-4);
    EXPECT_NEAR(w.high, GetParam().high, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wilson,
                         ::testing::Values(WilsonCase{{"TenInAHundred"}, 10, 100, 0.0552, 0.1744},
                                           WilsonCase{{"NoneInThirteen"}, 0, 13, 0.0, 0.2281},
                                           WilsonCase{{"AllInTen"}, 10, 10, 0.7225, 1.0},
                                           WilsonCase{{"HalfOfTwo"}, 1, 2, 0.0945, 0.9055}),
                         CaseName);

}  // namespace
}  // namespace gb::testing
