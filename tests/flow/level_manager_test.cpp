// The level's loop as a player meets it: the start screen, the start tap, one outcome with its
// coins and stored level, analytics, and the restart tap that reloads the scene.
#include "tests/flow/flow_test_support.hpp"

#include "platform/services/analytics.hpp"
#include "platform/services/random.hpp"
#include "tests/support/named_case.hpp"

namespace gb::flowtest {
namespace {

using LevelManagerTest = FlowTest;

// Boots an engine over an in-memory settings store, drives it by taps or by calling the manager's
// outcome methods directly, and compares labels, stored values, log lines and analytics events
// with what is expected. Progress is seeded through Store() before Boot(), since a scene reads the
// stored level when it loads, and results are read back from engine->Store(). An outcome needs no
// start tap first, so several tests go straight to it. The restart cases follow one scene to its
// end and on into the scene that replaces it, and the closing case assembles its engine by hand.
TEST_F(LevelManagerTest, EmptyStoreShowsLevelOneOnTheStartScreen) {
    Boot();
    Frames();
    EXPECT_EQ(Text("Ui/StartScreen/From"), "1");
    EXPECT_EQ(Text("Ui/StartScreen/To"), "2");
    EXPECT_EQ(Text("Ui/StartScreen/Caption"), "LEVEL 1");
    EXPECT_EQ(Text("Ui/GameScreen/Coins"), "0");
}

TEST_F(LevelManagerTest, ReleaseOfATapOffTheUiStartsPlayAndReportsTheLevel) {
    Store().SetInt("CurrentLevel", 7);
    Boot();
    Frames();
    // Press and release are sent apart so that the log can be counted between them.
    Press(kOffUi);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 0) << "play starts on the release, not the press";
    Release(kOffUi);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 1);
    ASSERT_EQ(engine->GetAnalytics().Events().size(), 1u);
    // The whole text of the event is compared, so the order of the keys and the quotes round the
    // level number count too.
    EXPECT_EQ(engine->GetAnalytics().Events()[0].dump(), R"({"event":"game_started","level":"7"})");
    // The start screen fades out (speed 4) and is switched off at alpha 0.
    Frames(20);
    EXPECT_FALSE(S().Find("Ui/StartScreen")->ActiveSelf());
    Tap(kOffUi);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 1) << "only the first tap starts play";
}

// The button takes the tap even when it can sell nothing: an empty store holds 0 coins against a
// price of 10, and play must still not start.
TEST_F(LevelManagerTest, TapOnAnUpgradeButtonDoesNotStartPlay) {
    Boot();
    Frames();
    Tap(kSpeedButton);
    Frames();
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 0);
    EXPECT_TRUE(Manager().m_WaitingToStart);
}

TEST_F(LevelManagerTest, CompletingLevelSevenPaysTheRangeAdvancesAndReportsEight) {
    // The reward is drawn at random, so one seed would show a single value of the range. Twelve
    // seeds sample more of it.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // The previous pass left level 8 and a larger balance behind. A new store puts each seed
        // back at level 7 with 100 coins.
        store = SettingsStore::InMemory();
        Store().SetInt("CurrentLevel", 7);
        Store().SetInt("Coins", 100);
        Boot(seed);
        NoAutoFinish();
        Frames();
        Manager().LEVELCOMPLETED();
        const int paid = engine->Store().GetInt("Coins", 0) - 100;
        // 7 × 1.5 + 18 = 28.5 to 7 × 1.5 + 34 = 44.5, rounded with halves to even.
        EXPECT_GE(paid, 28) << "seed " << seed;
        // Both ends of the range are halves that round down to an even number, 28.5 to 28 and 44.5
        // to 44. Rounding halves up could pay 45 and fail here.
        EXPECT_LE(paid, 44) << "seed " << seed;
        EXPECT_EQ(Text("Ui/CompletedScreen/Reward"), "+" + std::to_string(paid));
        EXPECT_EQ(Text("Ui/GameScreen/Coins"), std::to_string(100 + paid));
        EXPECT_EQ(engine->Store().GetInt("CurrentLevel", 0), 8);
        EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 1);
        // No tap started play, so the outcome's event stands alone. The assertion stops the test
        // before an empty list is indexed.
        ASSERT_EQ(engine->GetAnalytics().Events().size(), 1u);
        // A completed level is reported after the advance, so level 7 goes out as 8, while a
        // failure reports the level that was played.
        EXPECT_EQ(engine->GetAnalytics().Events()[0].dump(),
                  R"({"event":"game_finished","completed":true,"score":0,"level":"8"})");
    }
}

TEST_F(LevelManagerTest, RewardRoundsExactHalvesToEven) {
    Boot();
    Frames();
    struct Case {
        float bound;
        int paid;
    };
    // The running balance, since the rewards add up in one store: 20, 40, 68, 112 and 133.
    int coins = 0;
    for (Case c : {Case{19.5f, 20}, Case{20.5f, 20}, Case{28.5f, 28}, Case{44.5f, 44}, Case{21.0f, 21}}) {
        Manager().AddCoinsOnLevelComplete(c.bound, c.bound);  // equal bounds draw exactly that value
        coins += c.paid;
        EXPECT_EQ(Text("Ui/CompletedScreen/Reward"), "+" + std::to_string(c.paid)) << c.bound;
        EXPECT_EQ(engine->Store().GetInt("Coins", 0), coins) << c.bound;
    }
}

TEST_F(LevelManagerTest, FailurePaysExactlyTwoAndKeepsTheLevel) {
    Store().SetInt("CurrentLevel", 7);
    Store().SetInt("Coins", 5);
    Boot();
    NoAutoFinish();
    Frames();
    Manager().LEVELFAILED();
    // 5 coins and the payment of 2 make 7, which only happens to equal the level checked next.
    EXPECT_EQ(engine->Store().GetInt("Coins", 0), 7);
    EXPECT_EQ(engine->Store().GetInt("CurrentLevel", 0), 7);
    EXPECT_EQ(Logged("TRACKING LEVEL FAILED"), 1);
    ASSERT_EQ(engine->GetAnalytics().Events().size(), 1u);
    EXPECT_EQ(engine->GetAnalytics().Events()[0].dump(),
              R"({"event":"game_finished","completed":false,"score":0,"level":"7"})");
    EXPECT_TRUE(S().Find("Ui/FailedScreen")->ActiveSelf());
    EXPECT_FALSE(S().Find("Ui/GameScreen")->ActiveSelf());
}

TEST_F(LevelManagerTest, ASecondOutcomeOfEitherKindChangesNothing) {
    for (bool completeFirst : {true, false}) {
        store = SettingsStore::InMemory();
        Store().SetInt("CurrentLevel", 3);
        Boot();
        NoAutoFinish();
        Frames();
        if (completeFirst) Manager().LEVELCOMPLETED();
        else Manager().LEVELFAILED();
        // The state after the first outcome is the reference for the second. Reading it back keeps
        // the test independent of the random reward.
        const int coins = engine->Store().GetInt("Coins", 0);
        const int level = engine->Store().GetInt("CurrentLevel", 0);
        const bool failedShown = S().Find("Ui/FailedScreen")->ActiveSelf();
        if (completeFirst) Manager().LEVELFAILED();
        else Manager().LEVELCOMPLETED();
        // Leaves time for a late effect of the second outcome to show. Nothing is pressed
        // meanwhile, so the scene is not reloaded.
        Frames(200);
        EXPECT_EQ(engine->Store().GetInt("Coins", 0), coins);
        EXPECT_EQ(engine->Store().GetInt("CurrentLevel", 0), level);
        EXPECT_EQ(S().Find("Ui/FailedScreen")->ActiveSelf(), failedShown);
        EXPECT_EQ(engine->GetAnalytics().Events().size(), 1u);
        EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED") + Logged("TRACKING LEVEL FAILED"), 1);
    }
}

// After an outcome the restart waits 1.5 s (completed) or 0.5 s (failed); a press before that
// does nothing, the first press after it reloads the scene, and the new scene reads the stored
// level.
struct RestartCase : gb::testing::NamedCase {
    bool complete;
    // In seconds of engine time, counted from the outcome.
    float delay;
    // The stored level starts at 4, so completing gives 5 and failing keeps 4.
    int levelAfter;
};

class RestartDelay : public FlowTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartDelay, FirstPressAfterTheDelayReloadsTheScene) {
    Store().SetInt("CurrentLevel", 4);
    Boot();
    NoAutoFinish();
    Frames();
    const RestartCase& c = GetParam();
    if (c.complete) Manager().LEVELCOMPLETED();
    else Manager().LEVELFAILED();
    const double outcomeAt = engine->Time().time;
    // A Ref turns false once its object is destroyed, which is how the test later sees that the
    // old scene went away.
    const Ref<LevelManager> before = LevelManager::Instance;
    // Presses before the delay has run out do nothing.
    while (engine->Time().time + 2 * kFrame < outcomeAt + c.delay) {
        // Press and release move the time on, which is what ends the loop. The margin of two
        // frames in the condition keeps the last pair from running past the delay.
        Press(kOffUi);
        Release(kOffUi);
        ASSERT_EQ(Logged("RESTARTED"), 0) << "at " << engine->Time().time - outcomeAt << " s";
    }
    // At most two frames of the delay are left after the loop, so three carry the time past it.
    Frames(3);
    EXPECT_TRUE(Manager().m_waitingForClickRestart);
    // The restart acts on the press, unlike the start of play, which waits for the release.
    Press(kOffUi);
    EXPECT_EQ(Logged("RESTARTED"), 1);
    EXPECT_FALSE(before) << "the old scene is gone";
    ASSERT_TRUE(LevelManager::Instance);
    Frames();
    EXPECT_EQ(Manager().m_levelNumber, c.levelAfter);
    EXPECT_EQ(Text("Ui/StartScreen/Caption"), "LEVEL " + std::to_string(c.levelAfter));
    EXPECT_FALSE(Manager().m_CondisionAlreadyCalled);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RestartDelay,
                         ::testing::Values(RestartCase{"Completed", true, 1.5f, 5},
                                           RestartCase{"Failed", false, 0.5f, 4}),
                         gb::testing::CaseName);

TEST_F(LevelManagerTest, AnOutcomeBeforePlayLeavesTheStartTapWaiting) {
    Boot();
    NoAutoFinish();
    Frames();
    Manager().LEVELFAILED();
    EXPECT_TRUE(Manager().m_WaitingToStart);
    // The outcome did not use up the waiting start. This tap comes well before the 0.5 s restart
    // delay is over, so it starts play and reloads nothing.
    Tap(kOffUi);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 1);
}

TEST_F(LevelManagerTest, AMissingCanvasManagerIsReportedNotACrash) {
    // Level data cannot place it so (the loader refuses it); code that adds one still can.
    auto r = LoadLevelText(R"({"format": 1, "scene": "bare", "objects": [{"name": "Level"}]})", "bare.json", ".");
    ASSERT_TRUE(r.level) << r.errors.front();
    engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(r.level)), nullptr);
    engine->GetLog().SetCapture(true);
    engine->LoadFirstScene();
    // Adding the component at run time goes round the loader's check for a CanvasManager on the
    // same object.
    engine->CurrentScene().Find("Level")->AddComponent<LevelManager>();
    Frames();
    Manager().LEVELCOMPLETED();
    Tap(kOffUi);
    // One error in total, although frames, an outcome and a tap have all run without the missing
    // component.
    EXPECT_EQ(engine->GetLog().Count(LogLevel::Error, "LevelManager on Level needs a CanvasManager beside it"), 1);
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 1);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 1);
}

}  // namespace
}  // namespace gb::flowtest
