// The fight control of the build phase follows the grid: hidden while only the core lies there,
// shown in the frame the first part lands, hidden again once the last placed part has left.
#include "flow/fight_button.hpp"
#include "tests/editor/editor_test_support.hpp"

namespace gb::editortest {
namespace {

using FightButtonTest = EditorTest;

TEST_F(FightButtonTest, ShowsWhileAPartLiesOnTheGrid) {
    Play();
    SceneObject& control = *S().Find("Hud/FightButton");
    EXPECT_FALSE(control.ActiveSelf()) << "only the core on the grid";
    Lift(StackPixel(0));
    Move(CellPixel(1, 1));
    EXPECT_FALSE(control.ActiveSelf()) << "a dragged part is not on the grid yet";
    Release(CellPixel(1, 1));
    EXPECT_TRUE(control.ActiveSelf()) << "shown in the frame of the drop";
    Place(1, 3, 1);
    EXPECT_TRUE(control.ActiveSelf());
    Drag(CellPixel(1, 1), kEmptySpace);
    EXPECT_TRUE(control.ActiveSelf()) << "the block is still there";
    Drag(CellPixel(3, 1), kEmptySpace);
    EXPECT_FALSE(control.ActiveSelf());
    EXPECT_TRUE(S().Find("EditorSettings")->GetComponent<FightButton>()->m_isPlaying);
}

TEST_F(FightButtonTest, WithoutAControlNothingIsShownOrHidden) {
    ComponentData("settings", "FightButton")["c_FightButton"] = nullptr;
    Play();
    SceneObject& control = *S().Find("Hud/FightButton");
    EXPECT_TRUE(control.ActiveSelf()) << "left as authored";
    Place(0, 1, 1);
    Drag(CellPixel(1, 1), kEmptySpace);
    EXPECT_TRUE(control.ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace gb::editortest
