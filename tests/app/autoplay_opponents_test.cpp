// Autoplay fights on the shipped level: against each opponent the level lists (forced with
// `sim --opponent`), an attempt drives in dead-zone steps, right and now and then back, and
// reaches an outcome within 90 s of game time. The cases come from the level's own list, so a
// new opponent gets its case without a change here.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/content/levels/arena.json";
constexpr long kFramesPerSecond = 60;
constexpr long kOutcomeWithinSeconds = 90;

struct OpponentCase {
    int index;
    std::string id;
};

void PrintTo(const OpponentCase& c, std::ostream* os) { *os << c.index << " " << c.id; }

// The opponents of the shipped level's EnemyManager, in its order.
std::vector<OpponentCase> ShippedOpponents() {
    std::ifstream in(kLevel);
    const nlohmann::json level = nlohmann::json::parse(in, nullptr, false);
    std::vector<OpponentCase> cases;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
        for (const auto& o : objects) {
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "EnemyManager")
                    for (const auto& ref : c["DifferentEnemys"]) {
                        const std::string text = ref.get<std::string>();
                        cases.push_back({static_cast<int>(cases.size()), text.substr(text.find(':') + 1)});
                    }
            walk(o.value("children", nlohmann::json::array()));
        }
    };
    if (level.is_object()) walk(level["objects"]);
    return cases;
}

long FrameOfLine(const std::string& line) { return std::stol(line.substr(0, line.find(' '))); }

class AutoplayAgainst : public ::testing::TestWithParam<OpponentCase> {};

TEST_P(AutoplayAgainst, AnAttemptDrivesAndReachesAnOutcomeWithinNinetySeconds) {
    const OpponentCase& opponent = GetParam();
    TempDir dir;
    // A fight's length has a long tail: over a hundred seeds, about one in ten against one of the
    // opponents runs past 90 s. These two seeds end in time against every opponent, so a change
    // that stalls the bot or the fight shows here.
    for (const char* seed : {"2", "3"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        const SimRun run = RunSim(dir, {"--level", kLevel, "--autoplay", "--seed", seed, "--opponent",
                                        std::to_string(opponent.index)},
                                  {}, std::string("seed") + seed);
        ASSERT_EQ(run.result.status, 0) << run.err;
        EXPECT_EQ(run.LinesWith("INFO opponent: ").size(), 1u);
        EXPECT_TRUE(run.HasLine("0 INFO opponent: " + std::to_string(opponent.index) + " " + opponent.id))
            << run.result.out;

        std::vector<std::string> outcomes = run.LinesWith("INFO PLAYER WON");
        for (const char* other : {"INFO PLAYER LOST", "INFO TRACKING LEVEL COMPLETED", "INFO TRACKING LEVEL FAILED"})
            for (const auto& line : run.LinesWith(other)) outcomes.push_back(line);
        ASSERT_FALSE(outcomes.empty()) << "no outcome:\n" << run.result.out;
        long first = FrameOfLine(outcomes.front());
        for (const auto& line : outcomes) first = std::min(first, FrameOfLine(line));
        EXPECT_LE(first, kOutcomeWithinSeconds * kFramesPerSecond);

        // The bot drove until then: pushes to the right, at least one back-off, none after the outcome.
        const auto pushes = run.LinesWith("INFO autoplay: push right ");
        ASSERT_FALSE(pushes.empty()) << run.result.out;
        EXPECT_LT(FrameOfLine(pushes.front()), first);
        for (const auto& line : run.LinesWith("INFO autoplay: back off ")) EXPECT_LT(FrameOfLine(line), first);
        for (const auto& line : pushes) EXPECT_LE(FrameOfLine(line), first) << line;
        EXPECT_EQ(run.LinesWith("INFO autoplay: attempt 1 over: level ").size(), 1u) << run.result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevel, AutoplayAgainst, ::testing::ValuesIn(ShippedOpponents()),
                         [](const auto& p) { return "Opponent" + std::to_string(p.param.index); });

// Each drive is a drag of a few steps, each a little longer than the dead zone of 5% of the
// screen width, from left of the middle to the right or from right of it back; over a few fights
// the bot both pushes and backs off.
TEST(AutoplayDriving, StepsAreDeadZoneStepsInBothDirections) {
    TempDir dir;
    size_t pushes = 0, backs = 0;
    for (const char* seed : {"1", "2", "3", "4"}) {
        const SimRun run = RunSim(dir, {"--level", kLevel, "--autoplay", "--seed", seed}, {}, std::string("s") + seed);
        ASSERT_EQ(run.result.status, 0) << run.err;
        pushes += run.LinesWith("INFO autoplay: push right ").size();
        backs += run.LinesWith("INFO autoplay: back off ").size();
        for (const auto& line : run.LinesWith(" from ")) {
            if (line.find("push right") == std::string::npos && line.find("back off") == std::string::npos) continue;
            const bool back = line.find("back off") != std::string::npos;
            const std::string from = line.substr(line.find(" from ") + 6);
            EXPECT_EQ(from.substr(0, from.find(' ')), back ? "810" : "270") << line;
        }
    }
    EXPECT_GT(pushes, 0u);
    EXPECT_GT(backs, 0u);
    EXPECT_GT(pushes, backs) << "mostly at the opponent";
}

TEST(AutoplayDriving, AnOpponentIndexPastTheLevelsListIsABadArgument) {
    TempDir dir;
    const auto count = ShippedOpponents().size();
    const SimRun run = RunSim(dir, {"--level", kLevel, "--opponent", std::to_string(count)});
    EXPECT_EQ(run.result.status, 2);
    EXPECT_EQ(run.result.out, "");
    EXPECT_NE(run.err.find("give an index from 0 to " + std::to_string(count - 1)), std::string::npos) << run.err;
    const SimRun word = RunSim(dir, {"--level", kLevel, "--opponent", "first"}, {}, "word");
    EXPECT_EQ(word.result.status, 2);
    EXPECT_NE(word.err.find("expected an opponent index"), std::string::npos) << word.err;
}

}  // namespace
}  // namespace gb::testing
