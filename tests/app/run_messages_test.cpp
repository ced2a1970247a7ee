// What `sim` and `play` say about values they cannot run with, and about store trouble during a
// run: each message names the value, says what is wrong, and the command exits 2 before running.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ostream>
#include <sstream>

#include "app/play_command.hpp"
#include "app/sim_command.hpp"
#include "app/sim_options.hpp"
#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"
#include "tests/support/sim_run.hpp"

namespace gb {
namespace {

const std::string kFlowLevel = std::string(GB_SOURCE_DIR) + "/tests/scenarios/level_flow.json";

struct RefusedRunCase {
    const char* name;
    std::vector<std::string> args;  // after "sim --level <level>"
    const char* message;            // part of the one line on stderr
    const char* notSaid = nullptr;  // what the line must not say
};

void PrintTo(const RefusedRunCase& c, std::ostream* os) { *os << c.name; }

class SimRefusesWhatCannotRun : public ::testing::TestWithParam<RefusedRunCase> {};

TEST_P(SimRefusesWhatCannotRun, ExitsTwoNamingTheValue) {
    std::vector<std::string> args = {"--level", kFlowLevel};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunSimCommand(args, out, err), 2);
    EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
    if (GetParam().notSaid) {
        EXPECT_EQ(err.str().find(GetParam().notSaid), std::string::npos) << err.str();
    }
    EXPECT_EQ(out.str(), "") << "nothing ran";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimRefusesWhatCannotRun,
    ::testing::Values(
        RefusedRunCase{"FrameTimeThatIsZeroAsAFloat", {"--dt", "1e-50"}, "'--dt 1e-50': expected a frame time from"},
        RefusedRunCase{"FrameTimeBelowAMicrosecond", {"--dt", "0.0000001"}, "'--dt 0.0000001'"},
        RefusedRunCase{"FrameTimeNotANumber", {"--dt", "nan"}, "'--dt nan'"},
        RefusedRunCase{"FrameTimeAboveASecond", {"--dt", "1.5"}, "'--dt 1.5'"},
        RefusedRunCase{"SecondsOverAFrameTimeOfZero", {"--seconds", "1", "--dt", "1e-50"}, "'--dt 1e-50'"},
        RefusedRunCase{"SecondsBeyondTheLimit", {"--seconds", "1e8"}, "'--seconds 1e8'"},
        RefusedRunCase{"DumpOfARunWithoutFrames",
                       {"--frames", "0", "--dump", "y.json"},
                       "'--dump y.json': this run has no frames",
                       "--dump-frame -1"},
        RefusedRunCase{"DumpOfZeroSeconds", {"--seconds", "0", "--dump", "y.json"}, "this run has no frames"},
        RefusedRunCase{"DumpFramePastTheRun",
                       {"--frames", "10", "--dump", "y.json", "--dump-frame", "10"},
                       "'--dump-frame 10': the run has frames 0 to 9"}),
    [](const auto& p) { return std::string(p.param.name); });

struct AcceptedRunCase {
    const char* name;
    std::vector<std::string> args;
    int64_t frames;
    int64_t dumpFrame;
};

void PrintTo(const AcceptedRunCase& c, std::ostream* os) { *os << c.name; }

class SimAcceptsWhatCanRun : public ::testing::TestWithParam<AcceptedRunCase> {};

TEST_P(SimAcceptsWhatCanRun, GivesTheFrameCount) {
    std::vector<std::string> args = {"--level", kFlowLevel};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    SimOptions options;
    std::string problem;
    ASSERT_EQ(ParseSimOptions(args, options, problem), ParseOutcome::Ok) << problem;
    EXPECT_GT(options.dt, 0.0f);
    EXPECT_EQ(options.frames, GetParam().frames);
    EXPECT_EQ(options.dumpFrame, GetParam().dumpFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimAcceptsWhatCanRun,
    ::testing::Values(AcceptedRunCase{"OneSecondAtSixtyFrames", {"--seconds", "1"}, 60, -1},
                      // The frame time runs as the float nearest 1 µs, a hair below it: covering
                      // the time takes one frame more than the decimal quotient.
                      AcceptedRunCase{"SmallestFrameTime", {"--seconds", "0.001", "--dt", "0.000001"}, 1001, -1},
                      // 1e7 s of those frames: about 1e13, well inside the frame counter.
                      AcceptedRunCase{"LongestRunOfTheSmallestFrames",
                                      {"--seconds", "10000000", "--dt", "0.000001"},
                                      10000000025248, -1},
                      AcceptedRunCase{"DumpAfterTheLastFrame", {"--frames", "10", "--dump", "y.json"}, 10, 9},
                      AcceptedRunCase{"DumpAfterTheFirstFrame",
                                      {"--frames", "1", "--dump", "y.json", "--dump-frame", "0"}, 1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayCommand, ABadValueIsReportedAsPlays) {
    std::ostringstream out, err;
    EXPECT_EQ(RunPlayCommand({"--seed", "x"}, out, err), 2);
    EXPECT_EQ(err.str(), "gridbrawl play: '--seed x': expected a whole number 0 or more\n");
    EXPECT_EQ(out.str(), "") << "nothing ran";
}

// A store that another process holds for writing (a reserved lock) still opens and reads; the
// run's first write then waits out the busy timeout and fails. Its error must carry the frame of
// the write, not the frame before the run.
TEST(SimStoreErrors, CarryTheFrameTheyHappenIn) {
    testing::TempDir dir;
    const auto data = dir / "data";
    {
        Log log;
        SettingsStore::Open(data / "settings.db", log)->SetInt("Coins", 30);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The speed upgrade is bought at frame 7 of the flow scenario's input.
    const auto run = testing::RunGridbrawl({"sim", "--level", kFlowLevel, "--input",
                                            std::string(GB_SOURCE_DIR) + "/tests/scenarios/level_flow.input",
                                            "--frames", "8", "--data-dir", data.string()});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("7 ERROR settings store: cannot write 'Coins'"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("0 ERROR settings store"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace gb
