// The level loop played through `gridbrawl sim` from the start tap to the reload: an upgrade
// bought, play started, the level completed by the progress bar, an early press ignored and the
// restart press reloading the scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

TEST(LevelFlowScenario, FromStartTapToReload) {
    TempDir dir;
    const std::string src = GB_SOURCE_DIR;
    const SimRun run = RunSim(dir, {"--level", src + "/tests/scenarios/level_flow.json", "--input",
                                    src + "/tests/scenarios/level_flow.input", "--frames", "300", "--store",
                                    "CurrentLevel=7", "--store", "Coins=30"});
    ASSERT_EQ(run.result.status, 0) << run.err;
    const auto& lines = run.lines;
    const auto data = (dir / "data-run").string();

    EXPECT_EQ(run.FrameOf("INFO scene loaded: level_flow"), 0);
    EXPECT_EQ(run.FrameOf("INFO Ability Upgraded!"), 7);
    EXPECT_EQ(run.FrameOf("INFO UPDATED ABILITY: SpeedLevel"), 7);
    EXPECT_EQ(run.FrameOf("INFO LEVEL START TRACKED"), 22) << "the release of the tap off the UI";
    EXPECT_EQ(run.FrameOf(R"(EVENT {"event":"game_started","level":"7"})"), 22);
    // The runner moves at 10 units/s towards the end point at z 20: the bar is full near 2 s.
    const long completed = run.FrameOf("INFO TRACKING LEVEL COMPLETED");
    EXPECT_GE(completed, 115);
    EXPECT_LE(completed, 125);
    EXPECT_EQ(run.FrameOf(R"(EVENT {"event":"game_finished","completed":true,"score":0,"level":"8"})"),
              completed);
    // The press at frame 150 falls inside the 1.5 s wait; the one at 260 reloads.
    EXPECT_EQ(run.FrameOf("INFO RESTARTED"), 260);
    int loads = 0;
    for (const auto& l : lines) loads += l == "261 INFO scene loaded: level_flow";
    EXPECT_EQ(loads, 1);
    // The release at 262 ends the restart press, which began in the old scene: no tap of the new
    // one. The tap released at 282 plays the advanced level.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), R"(262 EVENT {"event":"game_started","level":"8"})"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"(282 EVENT {"event":"game_started","level":"8"})"), lines.end());

    // The analytics file holds the same events, stamped with time and session.
    const auto analytics = SplitLines(ReadBytes(dir / "data-run" / "analytics.jsonl"));
    ASSERT_EQ(analytics.size(), 3u);
    const auto finished = nlohmann::json::parse(analytics[1]);
    EXPECT_EQ(finished["event"], "game_finished");
    EXPECT_EQ(finished["level"], "8");
    EXPECT_TRUE(finished.contains("time") && finished.contains("session"));

    // The store kept what the run earned: 30 − 10 for the upgrade, plus the 28..44 reward.
    const auto store = RunGridbrawl({"store", "--data-dir", data, "list"});
    EXPECT_NE(store.out.find("CurrentLevel int 8"), std::string::npos) << store.out;
    EXPECT_NE(store.out.find("SpeedLevel int 2"), std::string::npos) << store.out;
    const auto coinsAt = store.out.find("Coins int ");
    ASSERT_NE(coinsAt, std::string::npos);
    const int coins = std::stoi(store.out.substr(coinsAt + 10));
    EXPECT_GE(coins, 20 + 28);
    EXPECT_LE(coins, 20 + 44);
}

}  // namespace
}  // namespace gb::testing
