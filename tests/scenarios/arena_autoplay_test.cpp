// `gridbrawl sim --autoplay` on the shipped level: the same seed gives the same log, other seeds
// other builds; every build keeps to the rules a player keeps (parts joined to the core, within
// the budget when anything fits); with a fight button that does something the bot presses it,
// and the next attempt comes through the level's own restart tap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kSource = GB_SOURCE_DIR;
const std::string kLevel = kSource + "/content/levels/arena.json";

// An autoplay run; with `dump`, the scene is dumped after the run's last frame.
SimRun Autoplay(const TempDir& dir, const std::string& level, const std::string& seed, int attempts,
                const std::string& tag, bool dump = false) {
    std::vector<std::string> args = {"--level", level, "--autoplay", "--seed", seed, "--attempts",
                                     std::to_string(attempts)};
    const auto dumpFile = dir / ("dump-" + tag + ".json");
    if (dump) args.insert(args.end(), {"--dump", dumpFile.string()});
    SimRun run = RunSim(dir, args, {}, tag);
    if (dump) run.dump = nlohmann::json::parse(ReadBytes(dumpFile), nullptr, false);
    return run;
}

// The drags of a run, in order, without their frame numbers: the build the bot chose.
std::vector<std::string> Drags(const SimRun& run) {
    std::vector<std::string> drags;
    for (const auto& line : run.LinesWith("INFO autoplay: drag ")) drags.push_back(line.substr(line.find(' ') + 1));
    return drags;
}

TEST(ArenaAutoplay, TheSameSeedPrintsTheSameLog) {
    TempDir dir;
    const SimRun first = Autoplay(dir, kLevel, "7", 3, "first");
    const SimRun second = Autoplay(dir, kLevel, "7", 3, "second");
    ASSERT_EQ(first.result.status, 0) << first.err;
    ASSERT_EQ(second.result.status, 0) << second.err;
    EXPECT_FALSE(Drags(first).empty());
    EXPECT_EQ(first.result.out, second.result.out);
}

TEST(ArenaAutoplay, OtherSeedsBuildOtherVehicles) {
    TempDir dir;
    std::set<std::vector<std::string>> builds;
    for (const char* seed : {"1", "2", "3", "4"}) {
        const SimRun run = Autoplay(dir, kLevel, seed, 1, std::string("seed") + seed);
        ASSERT_EQ(run.result.status, 0) << run.err;
        builds.insert(Drags(run));
    }
    EXPECT_EQ(builds.size(), 4u) << "each seed should give its own build";
}

// One attempt as the log tells it.
struct Attempt {
    int starts = 0;               // "LEVEL START TRACKED"
    int drags = 0, placed = 0;
    bool overBudgetAllowed = false;  // nothing fitted, so the cheapest part went on anyway
    std::vector<std::pair<int, int>> spends;  // (spend, budget) after each placement
    int built = -1;
};

std::vector<Attempt> ReadAttempts(const SimRun& run) {
    std::vector<Attempt> attempts;
    const std::regex spend(R"(placed; spend \$(\d+) of \$(\d+))");
    const std::regex built(R"(built (\d+) parts)");
    for (const auto& line : run.lines) {
        if (line.find("INFO autoplay: attempt ") != std::string::npos && line.find(" of ") != std::string::npos &&
            line.find(" over:") == std::string::npos)
            attempts.emplace_back();
        if (attempts.empty()) continue;
        Attempt& a = attempts.back();
        std::smatch m;
        if (line.find("INFO LEVEL START TRACKED") != std::string::npos) ++a.starts;
        if (line.find("INFO autoplay: drag ") != std::string::npos) ++a.drags;
        if (line.find("taking the cheapest part") != std::string::npos) a.overBudgetAllowed = true;
        if (std::regex_search(line, m, spend)) {
            ++a.placed;
            a.spends.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
        }
        if (std::regex_search(line, m, built)) a.built = std::stoi(m[1]);
    }
    return attempts;
}

TEST(ArenaAutoplay, TenAttemptsKeepToThePlayersRules) {
    TempDir dir;
    const SimRun run = Autoplay(dir, kLevel, "11", 10, "rules", true);
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_TRUE(run.LinesWith(" ERROR ").empty()) << run.result.out;
    EXPECT_TRUE(run.LinesWith(" WARN ").empty()) << run.result.out;
    EXPECT_EQ(run.LinesWith("INFO scene loaded: arena").size(), 10u);
    // Every fight ends with an outcome, and the next attempt comes through the level's restart tap.
    EXPECT_EQ(run.LinesWith("INFO RESTARTED").size(), 9u) << "no restart after the last";
    EXPECT_TRUE(run.LinesWith("INFO autoplay: reloading the level").empty());

    const auto attempts = ReadAttempts(run);
    ASSERT_EQ(attempts.size(), 10u);
    for (size_t i = 0; i < attempts.size(); ++i) {
        const Attempt& a = attempts[i];
        SCOPED_TRACE("attempt " + std::to_string(i + 1));
        EXPECT_EQ(a.starts, 1) << "one tap off the UI starts the level";
        EXPECT_GE(a.placed, 1);
        EXPECT_EQ(a.placed, a.drags) << "every drag lands on its tile";
        EXPECT_EQ(a.built, a.placed);
        for (size_t p = 0; p < a.spends.size(); ++p) {
            const bool allowedOver = a.overBudgetAllowed && p == 0;
            EXPECT_TRUE(allowedOver || a.spends[p].first <= a.spends[p].second)
                << "spend $" << a.spends[p].first << " over the budget of $" << a.spends[p].second;
        }
    }

    // The last attempt's build, as the dump after the run shows it: every part on the grid is
    // joined to the core through side neighbours.
    ASSERT_TRUE(run.dump.is_object());
    const auto& inventory = run.Fields(std::string("BuildCanvas/Grid"), "InventoryItemManagement");
    const float width = inventory["c_BaseTileWidth"];
    std::map<std::string, std::pair<float, float>> onGrid;
    for (const auto& o : run.dump["objects"])
        onGrid["object:" + std::to_string(o["uid"].get<long>())] = {o["position"][0], o["position"][1]};
    std::vector<std::pair<float, float>> parts;
    for (const auto& ref : inventory["m_ItemsOnGrid"]) parts.push_back(onGrid.at(ref.get<std::string>()));
    ASSERT_EQ(static_cast<int>(parts.size()), attempts.back().placed + 1);
    std::vector<bool> joined(parts.size(), false);
    joined[0] = true;  // the core sprite comes first
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t a = 0; a < parts.size(); ++a)
            for (size_t b = 0; b < parts.size(); ++b)
                if (joined[a] && !joined[b] &&
                    std::hypot(parts[a].first - parts[b].first, parts[a].second - parts[b].second) < width * 1.2f)
                    joined[b] = grew = true;
    }
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(joined[i]) << "part " << i << " is not joined to the core";
}

// The shipped level with its fight button bound to `call` on the level manager: a stand-in for
// the fight, so that a press on it ends the level. Sprite paths are made absolute so the copy
// loads from the test's own directory.
std::string LevelWithFightCalling(const TempDir& dir, const std::string& call) {
    std::ifstream in(kLevel);
    nlohmann::json level = nlohmann::json::parse(in);
    for (auto& [name, file] : level["sprites"].items()) file = kSource + "/content/levels/" + file.get<std::string>();
    std::function<void(nlohmann::json&)> bind = [&](nlohmann::json& objects) {
        for (auto& o : objects) {
            if (o.value("id", "") == "fight_button")
                for (auto& c : o["components"])
                    if (c["type"] == "Button")
                        c["onClick"] = {{{"target", "component:level/LevelManager"}, {"call", call}}};
            if (o.contains("children")) bind(o["children"]);
        }
    };
    bind(level["objects"]);
    const auto file = dir / "arena_fight.json";
    WriteBytes(file, level.dump(1));
    return file.string();
}

TEST(ArenaAutoplay, AFightButtonThatDoesSomethingIsPressedAndTheRestartIsTheLevelsOwn) {
    TempDir dir;
    const SimRun run = Autoplay(dir, LevelWithFightCalling(dir, "LEVELCOMPLETED"), "5", 2, "fight");
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_EQ(run.LinesWith("INFO autoplay: press FIGHT").size(), 2u);
    EXPECT_EQ(run.LinesWith("INFO TRACKING LEVEL COMPLETED").size(), 2u);
    EXPECT_EQ(run.LinesWith("INFO autoplay: attempt 1 over: level completed").size(), 1u);
    EXPECT_EQ(run.LinesWith("INFO autoplay: attempt 2 over: level completed").size(), 1u);
    // The next attempt came through the restart tap, not a reload by the bot.
    EXPECT_EQ(run.LinesWith("INFO RESTARTED").size(), 1u);
    EXPECT_TRUE(run.LinesWith("reloading the level").empty());
    const long restarted = run.FrameOf("INFO RESTARTED");
    const auto restartTaps = run.LinesWith(" to restart");
    ASSERT_EQ(restartTaps.size(), 1u);
    EXPECT_LT(std::stol(restartTaps[0]), restarted) << "the restart follows the bot's tap";
    EXPECT_TRUE(run.HasLine(std::to_string(restarted + 1) + " INFO scene loaded: arena"));
    // The completed level advanced the stored number: the second attempt plays level 2.
    EXPECT_EQ(run.LinesWith(R"(EVENT {"event":"game_started","level":"2"})").size(), 1u);
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class AutoplayOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(AutoplayOptions, AreRefusedWithAMessage) {
    TempDir dir;
    std::vector<std::string> args = {"--level", kLevel};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const SimRun run = RunSim(dir, args);
    EXPECT_EQ(run.result.status, 2);
    EXPECT_EQ(run.result.out, "");
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Bad, AutoplayOptions,
    ::testing::Values(OptionCase{"AttemptsWithoutAutoplay", {"--attempts", "3"}, "'--attempts' goes with '--autoplay'"},
                      OptionCase{"ZeroAttempts", {"--autoplay", "--attempts", "0"}, "expected a number of attempts"},
                      OptionCase{"WordForAttempts", {"--autoplay", "--attempts", "many"}, "expected a number of attempts"},
                      OptionCase{"WithAnInputScript", {"--autoplay", "--input", "x.input"}, "exclude each other"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ArenaAutoplay, ProgressGoesToStderrAndTheFrameLimitHolds) {
    TempDir dir;
    const SimRun run = Autoplay(dir, kLevel, "3", 2, "progress");
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_NE(run.err.find("autoplay: 2 of 2 attempts played"), std::string::npos) << run.err;
    EXPECT_EQ(run.result.out.find("attempts played"), std::string::npos);

    // With --frames the run stops there, mid-attempt if need be.
    const SimRun cut = RunSim(dir, {"--level", kLevel, "--autoplay", "--attempts", "5", "--frames", "100"}, {}, "cut");
    ASSERT_EQ(cut.result.status, 0) << cut.err;
    ASSERT_FALSE(cut.lines.empty());
    EXPECT_LE(std::stol(cut.lines.back().substr(0, cut.lines.back().find(' '))), 99);
    EXPECT_TRUE(cut.LinesWith("attempt 1 over").empty());
}

}  // namespace
}  // namespace gb::testing
