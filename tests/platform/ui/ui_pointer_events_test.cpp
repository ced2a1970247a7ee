// Pointer events from the event system: which object receives each one (bubbling to the nearest
// enabled receiver of that very event), click against drag, the drag threshold, the drop before
// the drag end, and a pointer that passes through what does not block it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/platform/ui/ui_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::uitest {
namespace {

using UiPointerEventsTest = UiTest;

using Names = std::vector<std::string>;

// A part lying over a tile, as on a build grid: both images on one canvas, the part on top.
class DragOntoTile : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        canvas = &ScreenCanvas("Canvas");
        tile = &Image("Tile", *canvas, {300, 0});
        tile->AddComponent<DropRecorder>();
        part = &Image("Part", *canvas, {0, 0});
        part->AddComponent<DragRecorder>();
        part->AddComponent<DownUpRecorder>();
        part->AddComponent<ClickRecorder>();
    }
    SceneObject* canvas = nullptr;
    SceneObject* tile = nullptr;
    SceneObject* part = nullptr;
};

TEST_F(DragOntoTile, DropReachesTheReceiverUnderThePointerBeforeTheDragEnds) {
    Press(kCentre);
    Move(kCentre + Vec2{150, 0});
    Move(kCentre + Vec2{300, 0});
    Release(kCentre + Vec2{300, 0});
    EXPECT_EQ(Received(), (Names{"Part.Down", "Part.BeginDrag", "Part.Drag", "Part.Drag", "Part.Up",
                                  "Tile.Drop(Part)", "Part.EndDrag"}));
}

TEST_F(DragOntoTile, DropOnNothingStillEndsTheDrag) {
    Press(kCentre);
    Move({50, 50});
    Release({50, 50});
    EXPECT_EQ(Received(), (Names{"Part.Down", "Part.BeginDrag", "Part.Drag", "Part.Up", "Part.EndDrag"}));
}

TEST_F(DragOntoTile, DisabledDropReceiverGetsNothing) {
    tile->GetComponent<DropRecorder>()->SetEnabled(false);
    Press(kCentre);
    Move(kCentre + Vec2{300, 0});
    Release(kCentre + Vec2{300, 0});
    EXPECT_EQ(std::count(Received().begin(), Received().end(), "Tile.Drop(Part)"), 0);
    EXPECT_EQ(Received().back(), "Part.EndDrag");
}

TEST_F(DragOntoTile, DropFallsThroughAPartThatDoesNotBlockToTheTileBeneath) {
    // A second part lies on the tile; while it blocks, the drop stops at it (it takes no drops).
    SceneObject& placed = Image("Placed", *canvas, {300, 0});
    placed.AddComponent<DragRecorder>();
    Press(kCentre);
    Move(kCentre + Vec2{300, 0});
    Release(kCentre + Vec2{300, 0});
    EXPECT_EQ(std::count(Received().begin(), Received().end(), "Tile.Drop(Part)"), 0);

    Received().clear();
    placed.AddComponent<FadeGroup>().blocksRaycasts = false;
    Press(kCentre);
    Move(kCentre + Vec2{300, 0});
    Release(kCentre + Vec2{300, 0});
    EXPECT_EQ(std::count(Received().begin(), Received().end(), "Tile.Drop(Part)"), 1);
}

TEST_F(DragOntoTile, DraggedObjectDestroyedMidDragGetsNoMoreEventsAndNothingIsDropped) {
    Press(kCentre);
    Move(kCentre + Vec2{100, 0});
    S().Destroy(*part);
    Frames();  // removed at the end of this frame
    Move(kCentre + Vec2{300, 0});
    Release(kCentre + Vec2{300, 0});
    EXPECT_EQ(Received(), (Names{"Part.Down", "Part.BeginDrag", "Part.Drag"}));
}

// --- Click against drag, and the threshold ------------------------------------------------------

struct GestureCase : gb::testing::NamedCase {
    std::vector<Vec2> moves;  // held positions after the press at the centre, one frame each
    Vec2 release;
    Names events;
};

class Gesture : public DragOntoTile, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gesture, ClickOnlyWithoutADragAndOnlyOnThePressedObject) {
    Press(kCentre);
    for (Vec2 m : GetParam().moves) Move(kCentre + m);
    Release(kCentre + GetParam().release);
    EXPECT_EQ(Received(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Cases, Gesture, ::testing::Values(
    GestureCase{"Tap", {}, {0, 0}, {"Part.Down", "Part.Up", "Part.Click"}},
    GestureCase{"TenPixelsIsNoDrag", {{6, 8}}, {6, 8}, {"Part.Down", "Part.Up", "Part.Click"}},
    GestureCase{"JustOverTenPixelsDrags", {{6, 8.1f}}, {6, 8.1f},
                {"Part.Down", "Part.BeginDrag", "Part.Drag", "Part.Up", "Part.EndDrag"}},
    GestureCase{"DragBackToThePressPointStillNoClick", {{40, 0}, {0, 0}}, {0, 0},
                {"Part.Down", "Part.BeginDrag", "Part.Drag", "Part.Drag", "Part.Up", "Part.EndDrag"}},
    GestureCase{"ReleasedOffThePressedObject", {}, {0, 300}, {"Part.Down", "Part.Up"}},
    GestureCase{"ReleaseJumpFarIsNoDrag", {}, {30, 0}, {"Part.Down", "Part.Up", "Part.Click"}},
    GestureCase{"StillPointerSendsNoDragSteps", {{20, 0}, {20, 0}, {20, 0}}, {20, 0},
                {"Part.Down", "Part.BeginDrag", "Part.Drag", "Part.Up", "Part.EndDrag"}}),
    gb::testing::CaseName);

TEST_F(DragOntoTile, DragBeginsInTheFrameTheHeldPointerPassesTenPixels) {
    Press(kCentre);
    int beganAfter = 0;
    for (int step = 1; step <= 5 && beganAfter == 0; ++step) {
        Move(kCentre + Vec2{0, 4.0f * static_cast<float>(step)});
        if (!Received().empty() && Received().back() == "Part.Drag") beganAfter = step;
    }
    EXPECT_EQ(beganAfter, 3);  // 12 pixels; 8 after the second move was not enough
}

TEST_F(DragOntoTile, ReleaseAndPressInOneFrameIsATap) {
    In().Press(kCentre);
    In().Release(kCentre);
    Frames();
    EXPECT_EQ(Received(), (Names{"Part.Down", "Part.Up", "Part.Click"}));
}

// --- Which object receives ----------------------------------------------------------------------

TEST_F(UiPointerEventsTest, EachEventBubblesToTheNearestObjectThatHandlesIt) {
    // Card (drag) > Face (click) > Icon (the image hit, no handler).
    SceneObject& canvas = ScreenCanvas("C");
    SceneObject& card = Image("Card", canvas);
    card.AddComponent<DragRecorder>();
    SceneObject& face = S().CreateObject("Face", &card);
    face.AddComponent<ClickRecorder>();
    Image("Icon", face);
    Press(kCentre);
    Release(kCentre);
    Press(kCentre);
    Move(kCentre + Vec2{50, 0});
    Release(kCentre + Vec2{50, 0});
    EXPECT_EQ(Received(), (Names{"Face.Click", "Card.BeginDrag", "Card.Drag", "Card.EndDrag"}));
}

TEST_F(UiPointerEventsTest, DropGoesToTheNearestAncestorWithAnEnabledDropReceiver) {
    SceneObject& canvas = ScreenCanvas("C");
    SceneObject& slot = Image("Slot", canvas, {300, 0});
    slot.AddComponent<DropRecorder>();
    SceneObject& frame = S().CreateObject("Frame", &slot);
    auto& frameDrop = frame.AddComponent<DropRecorder>();
    Image("Badge", frame);  // the topmost target at the drop point, itself no receiver
    Image("Part", canvas).AddComponent<DragRecorder>();
    auto dragPartOntoSlot = [&] {
        Press(kCentre);
        Move(kCentre + Vec2{300, 0});
        Release(kCentre + Vec2{300, 0});
    };
    dragPartOntoSlot();
    frameDrop.SetEnabled(false);
    dragPartOntoSlot();
    Names drops;
    for (const auto& e : Received())
        if (e.find(".Drop(") != std::string::npos) drops.push_back(e);
    EXPECT_EQ(drops, (Names{"Frame.Drop(Part)", "Slot.Drop(Part)"}));
}

TEST_F(UiPointerEventsTest, DisabledClickReceiverIsPassedOverForTheNextOneAbove) {
    SceneObject& canvas = ScreenCanvas("C");
    SceneObject& outer = Image("Outer", canvas);
    outer.AddComponent<ClickRecorder>();
    SceneObject& inner = Image("Inner", outer);
    inner.AddComponent<ClickRecorder>().SetEnabled(false);
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(Received(), (Names{"Outer.Click"}));
}

TEST_F(UiPointerEventsTest, PressOnEmptySpaceReachesNoOne) {
    SceneObject& canvas = ScreenCanvas("C");
    Image("Button", canvas).AddComponent<ClickRecorder>();
    Press({10, 10});
    Move(kCentre);
    Release(kCentre);
    EXPECT_TRUE(Received().empty());
}

TEST_F(UiPointerEventsTest, PointerOffTheScreenIsHeldOnItsEdge) {
    // A 20x20 image in the top-left corner of the screen.
    Image("Corner", ScreenCanvas("C"), {-530, 950}, {20, 20}).AddComponent<ClickRecorder>();
    Press({-50, 5000});
    EXPECT_EQ(In().PointerPosition(), (Vec2{0, 1920}));
    In().Move({std::nanf(""), 3});  // no position at all: the last one stays
    Frames();
    Release({-1, 1e9f});
    EXPECT_EQ(Received(), (Names{"Corner.Click"}));
}

}  // namespace
}  // namespace gb::uitest
