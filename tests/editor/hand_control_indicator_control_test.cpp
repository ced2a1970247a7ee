// The tutorial hand's fades, frame by frame: in, held, out by itself, out by hand with its
// warning, and the fades that have nothing to do.
#include "editor/hand_control_indicator_control.hpp"
#include "tests/editor/editor_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::editortest {
namespace {

// One test expects this warning once and another expects it not at all, so a change to the
// component's wording has to be repeated here.
const char* const kManualFadeOutWarning =
    "QuillmarkPackages/UI/HandControlIndicatorControl: You have manually called for the indicator to fade out "
    "however it's already set to automatically fade out!";

// The level's hand: fade in 0.5 s, out 0.5 s, shown 2 s before it fades out by itself.
class HandControlIndicatorControlTest : public EditorTest {
public:
    HandControlIndicatorControl& Hand() {
        return *S().Find("EditorSettings")->GetComponent<HandControlIndicatorControl>();
    }
    SceneObject& Holder() { return *S().Find("Hud/HandHolder"); }
    float Alpha() { return Holder().GetComponent<FadeGroup>()->alpha; }
    // Sets the hand's state directly, without starting a fade, so a test can begin from any alpha.
    void Show(float alpha) {
        Holder().SetActive(true);
        Holder().GetComponent<FadeGroup>()->alpha = alpha;
    }
    // Frames until the condition holds (at most `limit`); -1 when it never does.
    template <class Fn>
    int FramesUntil(Fn&& condition, int limit = 600) {
        // The condition is checked before each frame, so 0 means it already held at the call. With
        // a limit of 3 it is checked after 0, 1 and 2 frames.
        for (int n = 0; n < limit; ++n) {
            if (condition()) return n;
            Frames();
        }
        return -1;
    }
};

TEST_F(HandControlIndicatorControlTest, FadesInHoldsAndFadesOutByItself) {
    Play();
    EXPECT_FALSE(Holder().ActiveSelf());
    Hand().ShowHandIndicator();
    EXPECT_TRUE(Holder().ActiveSelf()) << "switched on as the fade-in starts";
    EXPECT_GT(Alpha(), 0.0f);
    // Half a second of frames at 1/60 s, the first step taken inside the call.
    const int fadeIn = FramesUntil([&] { return Alpha() == 1.0f; });
    // 0.5 s at 60 frames a second is 30 steps, one of them already taken; the range leaves room
    // for rounding in the summed frame times.
    EXPECT_GE(fadeIn, 28);
    EXPECT_LE(fadeIn, 31);
    // Shown for 2 s.
    const int held = FramesUntil([&] { return Alpha() < 1.0f; });
    // 2 s are 120 frames, give or take a frame at either end.
    EXPECT_GE(held, 119);
    EXPECT_LE(held, 122);
    EXPECT_TRUE(Holder().ActiveSelf());
    // Out in half a second; the holder goes off with the last step.
    const int fadeOut = FramesUntil([&] { return !Holder().ActiveSelf(); });
    EXPECT_GE(fadeOut, 28);
    EXPECT_LE(fadeOut, 32);
    EXPECT_EQ(Alpha(), 0.0f);
    // 300 frames are 5 s, longer than a whole cycle of 0.5 + 2 + 0.5 s, so a repeat would have
    // shown.
    Frames(300);
    EXPECT_FALSE(Holder().ActiveSelf()) << "nothing shows it again";
}

TEST_F(HandControlIndicatorControlTest, WithoutAutomaticFadeOutTheHandStaysUntilHidden) {
    Play();
    Hand().AutoFadeOut = false;
    Hand().ShowHandIndicator();
    // 400 frames are more than 6 s, well past the 2.5 s after which the automatic fade-out would
    // have begun.
    Frames(400);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_TRUE(Holder().ActiveSelf());
    Hand().HideHandIndicator();
    EXPECT_EQ(Logged(kManualFadeOutWarning), 0);
    // The lower bound also rejects the -1 that FramesUntil returns when the holder never goes off.
    EXPECT_GE(FramesUntil([&] { return !Holder().ActiveSelf(); }), 28);
    EXPECT_EQ(Alpha(), 0.0f);
}

TEST_F(HandControlIndicatorControlTest, HidingByHandWhileTheFadeOutIsAutomaticWarnsAndFadesOutAnyway) {
    Play();
    Show(1);
    Hand().HideHandIndicator();
    EXPECT_EQ(engine->GetLog().Count(LogLevel::Warning, kManualFadeOutWarning), 1);
    const int fadeOut = FramesUntil([&] { return !Holder().ActiveSelf(); });
    EXPECT_GE(fadeOut, 28);
    EXPECT_LE(fadeOut, 32);
}

TEST_F(HandControlIndicatorControlTest, FadingOutAHiddenHandSwitchesItsHolderOffAtOnce) {
    Play();
    Show(0);
    // The routine is started directly, without HideHandIndicator and its warning. No frame runs
    // before the checks, so it must finish inside this call.
    Hand().StartRoutine(Hand().FadeOut());
    EXPECT_FALSE(Holder().ActiveSelf());
    EXPECT_EQ(Alpha(), 0.0f);
}

TEST_F(HandControlIndicatorControlTest, ShowingAFullyShownHandSkipsTheFadeAndGoesToTheWait) {
    Play();
    Show(1);
    Hand().ShowHandIndicator();
    EXPECT_EQ(Alpha(), 1.0f);
    const int held = FramesUntil([&] { return Alpha() < 1.0f; });
    // Had a fade-in run first, about 30 more frames would have passed before the alpha fell.
    EXPECT_GE(held, 119) << "the 2 s wait starts at once";
    EXPECT_LE(held, 122);
}

TEST_F(HandControlIndicatorControlTest, AFadeFromHalfwayTakesHalfTheTime) {
    Play();
    // The fade has a fixed speed, not a fixed length: half the alpha is left, so 0.25 s or 15
    // frames are expected.
    Show(0.5f);
    Hand().AutoFadeOut = false;
    Hand().ShowHandIndicator();
    const int fadeIn = FramesUntil([&] { return Alpha() == 1.0f; });
    EXPECT_GE(fadeIn, 13);
    EXPECT_LE(fadeIn, 16);
}

struct InstantCase : gb::testing::NamedCase {
    float seconds;
};

class InstantFade : public HandControlIndicatorControlTest, public ::testing::WithParamInterface<InstantCase> {};

TEST_P(InstantFade, AFadeTimeOfZeroOrLessCompletesInOneStep) {
    Play();
    Hand().FadeInTime = GetParam().seconds;
    Hand().FadeOutTime = GetParam().seconds;
    // 0.1 s is about 6 frames, which keeps the wait well inside the 30 frames allowed for the
    // fade-out below.
    Hand().AutomaticFadeOutTime = 0.1f;
    Hand().ShowHandIndicator();
    // The alpha has to land on exactly 1. A step that overshot, or a division by the zero fade
    // time that gave no number, would never meet the condition and would return -1.
    const int in = FramesUntil([&] { return Alpha() == 1.0f; }, 3);
    EXPECT_GE(in, 0) << "the fade-in ends";
    EXPECT_LE(in, 1);
    const int out = FramesUntil([&] { return !Holder().ActiveSelf(); }, 30);
    EXPECT_GE(out, 0) << "the fade-out ends";
    EXPECT_EQ(Alpha(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Times, InstantFade,
                         ::testing::Values(InstantCase{"Zero", 0}, InstantCase{"Negative", -1}),
                         gb::testing::CaseName);

}  // namespace
}  // namespace gb::editortest
