// Screen fades: timing in scaled time, the one-frame wait before a shown screen takes input, and
// speeds that never finish.
#include "tests/flow/flow_test_support.hpp"

#include "platform/services/game_time.hpp"

namespace gb::flowtest {
namespace {

using CanvasManagerTest = FlowTest;

// Dereferences both lookups unchecked, so the scene must hold an object named Level that carries a
// CanvasManager.
CanvasManager& Screens(Scene& s) { return *s.Find("Level")->GetComponent<CanvasManager>(); }

// Showing one screen also switches the others off at once; only the new one fades.
TEST_F(CanvasManagerTest, FadeInAtSpeedTwoTakesHalfASecondThenOneFrameMoreForInput) {
    Boot();
    NoAutoFinish();
    Frames();
    Screens(S()).OnLevelCompleted();
    FadeGroup& group = Fade("Ui/CompletedScreen");
    EXPECT_TRUE(S().Find("Ui/CompletedScreen")->ActiveSelf());
    EXPECT_FALSE(S().Find("Ui/StartScreen")->ActiveSelf());
    EXPECT_FALSE(S().Find("Ui/GameScreen")->ActiveSelf());
    EXPECT_NEAR(group.alpha, 2 * kFrame, 1e-6) << "the first step happens in the starting frame";
    EXPECT_FALSE(group.interactable);
    int frames = 0;
    // The limit of 100 frames ends the loop if the alpha stops short of 1, so the test fails
    // instead of hanging.
    while (group.alpha < 1 && frames < 100) {
        EXPECT_FALSE(group.interactable);
        Frames();
        ++frames;
    }
    // 30 steps of 2/60 reach 1: the first in the starting frame, 29 more in later frames.
    EXPECT_NEAR(frames, 29, 1);
    EXPECT_FALSE(group.interactable) << "interactable only one frame after the alpha reached 1";
    Frames();
    EXPECT_TRUE(group.interactable);
}

// A screen that is already on at full alpha restarts its fade: after the first step it reads about
// 0.033, not 1.
TEST_F(CanvasManagerTest, FadeInDropsAVisibleScreenToZeroFirst) {
    Boot();
    NoAutoFinish();
    Frames();
    SceneObject* completed = S().Find("Ui/CompletedScreen");
    completed->SetActive(true);
    Fade("Ui/CompletedScreen").alpha = 1;
    Screens(S()).OnLevelCompleted();
    EXPECT_NEAR(Fade("Ui/CompletedScreen").alpha, 2 * kFrame, 1e-6);
}

// At speed 0 each step adds or takes nothing, so neither fade reaches its end, and whatever waits
// for that end does not happen.
TEST_F(CanvasManagerTest, SpeedZeroNeverEndsEitherFade) {
    Boot();
    NoAutoFinish();
    Frames();
    CanvasManager& screens = Screens(S());
    screens.c_FadeInCanvasSpeed = 0;
    screens.c_FadeOutCanvasSpeed = 0;
    screens.HideStartCanvas();
    // 600 frames are ten seconds at 60 frames a second, far longer than either fade lasts at the
    // speeds used in the other tests.
    Frames(600);
    // The start screen, still fading out at speed 0, stays on and not interactable.
    EXPECT_TRUE(S().Find("Ui/StartScreen")->ActiveSelf());
    EXPECT_FALSE(Fade("Ui/StartScreen").interactable);
    screens.OnLevelFailed();
    Frames(600);
    // Compared exactly, as adding zero leaves no rounding error.
    EXPECT_EQ(Fade("Ui/FailedScreen").alpha, 0);
    EXPECT_FALSE(Fade("Ui/FailedScreen").interactable);
}

TEST_F(CanvasManagerTest, FadeOutStartsFromTheCurrentAlphaAndSwitchesTheScreenOff) {
    Boot();
    NoAutoFinish();
    Frames();
    Fade("Ui/StartScreen").alpha = 0.5f;
    Screens(S()).HideStartCanvas();  // speed 4: 0.5 lasts about 8 frames
    // Each frame takes 4/60 off the alpha. From 1 the fade would need about 15 frames, so a screen
    // that is off after 10 must have started from 0.5.
    Frames(7);
    EXPECT_TRUE(S().Find("Ui/StartScreen")->ActiveSelf());
    Frames(3);
    EXPECT_FALSE(S().Find("Ui/StartScreen")->ActiveSelf());
}

TEST_F(CanvasManagerTest, FadesRunInScaledTime) {
    Boot();
    NoAutoFinish();
    Frames();
    engine->Time().timeScale = 0.5f;
    // A frame passes between the change of scale and the start of the fade, so that the whole fade
    // is measured under the new scale.
    Frames();
    Screens(S()).OnLevelFailed();
    int frames = 0;
    while (Fade("Ui/FailedScreen").alpha < 1 && frames < 200) {
        Frames();
        ++frames;
    }
    // Each step is now 1/60 instead of 2/60, which makes 60 steps: one in the starting frame and
    // 59 counted here.
    EXPECT_NEAR(frames, 59, 2) << "half the time scale, twice the frames (float steps may add one)";
}

}  // namespace
}  // namespace gb::flowtest
