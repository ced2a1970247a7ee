// Faults a player met in the level's loop, each kept as a case: the restart press taken as the
// next start tap, a progress bar that depended on the order of objects in the level file, an end
// point at the tracked object's start that completed the level at once, and a start screen shown
// again but left invisible.
#include <ostream>

#include "tests/flow/flow_test_support.hpp"

namespace gb::flowtest {
namespace {

using LevelFaultsTest = FlowTest;

CanvasManager& Screens(Scene& s) { return *s.Find("Level")->GetComponent<CanvasManager>(); }

// ---- The restart press is no tap of the reloaded scene ----

struct RestartReleaseCase {
    const char* name;
    int framesHeld;  // frames of the new scene that pass before the restart press is released
};

void PrintTo(const RestartReleaseCase& c, std::ostream* os) { *os << c.name; }

class LevelManagerRestartTap : public FlowTest, public ::testing::WithParamInterface<RestartReleaseCase> {
public:
    // Plays the first attempt to its end and presses for the restart; the new scene is loaded.
    void PlayToRestartPress() {
        Boot();
        NoAutoFinish();
        Frames();
        Tap(kOffUi);
        Manager().LEVELFAILED();
        Frames(60);  // past the 0.5 s wait
        ASSERT_TRUE(Manager().m_waitingForClickRestart);
        Press(kOffUi);
        ASSERT_EQ(Logged("RESTARTED"), 1);
        ASSERT_EQ(Logged("LEVEL START TRACKED"), 1);
    }
};

TEST_P(LevelManagerRestartTap, ItsReleaseLeavesTheStartScreenWaiting) {
    PlayToRestartPress();
    Frames(GetParam().framesHeld);
    Release(kOffUi);
    Frames(30);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 1) << "the restart press started the next attempt";
    EXPECT_TRUE(Manager().m_WaitingToStart);
    EXPECT_TRUE(S().Find("Ui/StartScreen")->ActiveSelf());
    EXPECT_EQ(Fade("Ui/StartScreen").alpha, 1);
    // A tap of the new scene starts play as ever.
    Tap(kOffUi);
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 2);
    EXPECT_FALSE(Manager().m_WaitingToStart);
}

INSTANTIATE_TEST_SUITE_P(Releases, LevelManagerRestartTap,
                         ::testing::Values(RestartReleaseCase{"InTheFirstFrame", 0},
                                           RestartReleaseCase{"AfterTenFrames", 10}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LevelFaultsTest, APressAndReleaseWithinTheFirstFrameIsATapOfTheScene) {
    Boot();
    engine->GetInput().Press(kOffUi);
    engine->GetInput().Release(kOffUi);
    Frames();
    EXPECT_EQ(Logged("LEVEL START TRACKED"), 1);
}

// ---- The progress bar measures from the tracked object's start, whatever the object order ----

// The manager with its bar, a tracked object standing at z 40 and an end point, listed either
// before or after the manager's object.
std::string BarOrderLevel(bool endFirst, float endZ) {
    const std::string end = R"({ "name": "End", "position": [0, 0, )" + std::to_string(endZ) +
                            R"(], "components": [ { "type": "EndPointRequest" } ] })";
    const std::string level = R"({ "id": "level", "name": "Level", "components": [
        { "type": "LevelManager" }, { "type": "CanvasManager" },
        { "type": "LevelBarTracking", "FillBar": "component:bar/UiImage", "playerToTrack": "object:player",
          "c_AutomaticallyCallFinish": true } ] })";
    const std::string rest = R"({ "id": "player", "name": "Player", "position": [0, 0, 40] },
        { "id": "bar", "name": "Bar", "components": [ { "type": "UiImage", "fillAmount": 0 } ] })";
    return R"({ "format": 1, "scene": "bar_order", "objects": [ )" + (endFirst ? end + "," + level : level + "," + end) +
           "," + rest + "]}";
}

class BarLevel : public FlowTest {
public:
    void BootBarLevel(bool endFirst, float endZ) {
        auto r = LoadLevelText(BarOrderLevel(endFirst, endZ), "bar_order.json", ".");
        ASSERT_TRUE(r.level) << r.errors.front();
        engine.reset();
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(r.level)), std::move(store));
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }
    void PlayerAt(float z) {
        S().Find("Player")->SetPosition({0, 0, z});
        Frames();
    }
    float Fill() { return S().Find("Bar")->GetComponent<UiImage>()->FillAmount(); }
};

struct BarOrderCase {
    const char* name;
    bool endFirst;
};

void PrintTo(const BarOrderCase& c, std::ostream* os) { *os << c.name; }

class LevelBarTrackingObjectOrder : public BarLevel, public ::testing::WithParamInterface<BarOrderCase> {};

TEST_P(LevelBarTrackingObjectOrder, MeasuresFromTheTrackedStartAndCompletesAtTheEnd) {
    BootBarLevel(GetParam().endFirst, 100);
    Frames();
    EXPECT_FLOAT_EQ(Bar().m_StartPos, 40);
    EXPECT_FLOAT_EQ(Bar().m_totalDistance, 60);
    PlayerAt(70);
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
    EXPECT_FALSE(Manager().m_CondisionAlreadyCalled);
    PlayerAt(100);
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 1) << "the level must complete at the end point";
}

INSTANTIATE_TEST_SUITE_P(Orders, LevelBarTrackingObjectOrder,
                         ::testing::Values(BarOrderCase{"EndPointFirst", true}, BarOrderCase{"BarFirst", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- An end point at the tracked object's start completes nothing ----

TEST_F(BarLevel, AnEndAtTheStartLeavesTheBarEmptyPaysNothingAndWarnsOnce) {
    Store().SetInt("CurrentLevel", 3);
    Store().SetInt("Coins", 10);
    BootBarLevel(true, 40);
    Frames(30);
    PlayerAt(60);
    EXPECT_EQ(Fill(), 0.0f);
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 0);
    EXPECT_EQ(engine->Store().GetInt("CurrentLevel", 0), 3);
    EXPECT_EQ(engine->Store().GetInt("Coins", 0), 10);
    EXPECT_TRUE(engine->GetAnalytics().Events().empty());
    EXPECT_EQ(Logged("LevelBarTracking: the end position is at the tracked object's start, so there is no distance "
                     "to fill; the bar stays empty. Place the end point away from the start."),
              1);
}

// ---- Showing the start screen makes it visible and interactable ----

TEST_F(LevelFaultsTest, ShowStartCanvasAfterTheFadeOutShowsAVisibleInteractableScreen) {
    Boot();
    NoAutoFinish();
    Frames();
    Tap(kOffUi);
    Frames(30);  // the fade-out (speed 4) is over and the screen is off
    ASSERT_FALSE(S().Find("Ui/StartScreen")->ActiveSelf());
    ASSERT_LE(Fade("Ui/StartScreen").alpha, 0);

    Screens(S()).ShowStartCanvas(true);
    Frames(30);
    EXPECT_TRUE(S().Find("Ui/StartScreen")->ActiveSelf());
    EXPECT_EQ(Fade("Ui/StartScreen").alpha, 1);
    EXPECT_TRUE(Fade("Ui/StartScreen").interactable);
    EXPECT_TRUE(S().Find("Ui/GameScreen")->ActiveSelf());
    EXPECT_EQ(Fade("Ui/GameScreen").alpha, 1);
}

TEST_F(LevelFaultsTest, ShowStartCanvasDuringTheFadeOutKeepsTheScreenShown) {
    Boot();
    NoAutoFinish();
    Frames();
    Tap(kOffUi);
    Frames(3);  // fading out
    ASSERT_LT(Fade("Ui/StartScreen").alpha, 1);
    ASSERT_GT(Fade("Ui/StartScreen").alpha, 0);

    Screens(S()).ShowStartCanvas(false);
    Frames(60);
    EXPECT_TRUE(S().Find("Ui/StartScreen")->ActiveSelf());
    EXPECT_EQ(Fade("Ui/StartScreen").alpha, 1);
    EXPECT_TRUE(Fade("Ui/StartScreen").interactable);
}

}  // namespace
}  // namespace gb::flowtest
