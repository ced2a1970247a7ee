// ControlledMovement: the drag works in steps of more than one dead zone, one push per frame at
// most, forward only for a move to the right; frames over the UI are ignored whole; each push
// reaches the referee, which relays it to the opponent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/class_registry.hpp"
#include "platform/services/input.hpp"
#include "tests/driving/driving_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::drivingtest {

GB_REGISTER_COMPONENT(MoveProbe) {
    cls.Operation("PlayerMovedForward", &MoveProbe::PlayerMovedForward);
    cls.Operation("PlayerMovedBackwards", &MoveProbe::PlayerMovedBackwards);
}

namespace {

struct Touch {
    enum Kind { Down, Move, Up } kind;
    float x, y;
};

struct DragCase : testing::NamedCase {
    std::vector<Touch> touches;  // one a frame
    int forward, backwards;
    bool touchOff = false;       // c_UsingTouchInputControl false
};

class DragSteps : public DrivingTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragSteps, PushOncePerDeadZoneInTheDirectionOfTravel) {
    const DragCase& c = GetParam();
    Boot([&](Json& level) {
        if (c.touchOff) level["objects"][3]["components"][1]["c_UsingTouchInputControl"] = false;
    });
    Referee().m_AiPlayerScript = Opponent();
    ASSERT_FLOAT_EQ(Driving().m_DeadzoneInPixels, 54);
    for (const Touch& t : c.touches) {
        const Vec2 at{t.x, t.y};
        if (t.kind == Touch::Down) Press(at);
        else if (t.kind == Touch::Move) Move(at);
        else Release(at);
    }
    Frames(2);  // the last push's physics step
    EXPECT_EQ(Opponent().forward, c.forward);
    EXPECT_EQ(Opponent().backwards, c.backwards);
    // Each push is c_ForwardForce for one 0.02 s step on a body of mass 1.
    EXPECT_NEAR(Body().velocity.Get().x, (c.forward - c.backwards) * 5 * 0.02f, 1e-5f);
    EXPECT_NEAR(Body().velocity.Get().y, 0, 1e-6f);
}

constexpr float kY = 400;  // below the UI panel

INSTANTIATE_TEST_SUITE_P(
    Drags, DragSteps,
    ::testing::Values(
        DragCase{{"EqualToTheDeadZoneGivesNoPush"}, {{Touch::Down, 100, kY}, {Touch::Move, 154, kY}}, 0, 0},
        DragCase{{"JustBeyondTheDeadZoneGivesOne"}, {{Touch::Down, 100, kY}, {Touch::Move, 154.5f, kY}}, 1, 0},
        DragCase{{"ThreeDeadZonesInOneFrameGiveOne"}, {{Touch::Down, 100, kY}, {Touch::Move, 263, kY}}, 1, 0},
        DragCase{{"ALongDragStepsOncePerDeadZone"},
                 {{Touch::Down, 100, kY}, {Touch::Move, 160, kY}, {Touch::Move, 220, kY}, {Touch::Move, 280, kY}},
                 3, 0},
        DragCase{{"HoldingStillGivesNothingMore"},
                 {{Touch::Down, 100, kY}, {Touch::Move, 160, kY}, {Touch::Move, 160, kY}, {Touch::Move, 200, kY}},
                 1, 0},
        DragCase{{"ALeftDragPushesBackwards"}, {{Touch::Down, 600, kY}, {Touch::Move, 500, kY}}, 0, 1},
        DragCase{{"AVerticalDragPushesBackwards"}, {{Touch::Down, 100, kY}, {Touch::Move, 100, kY + 100}}, 0, 1},
        DragCase{{"ReleasedPointerGivesNothing"},
                 {{Touch::Down, 100, kY}, {Touch::Up, 100, kY}, {Touch::Move, 300, kY}}, 0, 0},
        DragCase{{"ANewPressResetsTheStepPoint"},
                 {{Touch::Down, 100, kY}, {Touch::Up, 100, kY}, {Touch::Down, 500, kY}, {Touch::Move, 540, kY}},
                 0, 0},
        DragCase{{"ADragOverTheUiIsIgnored"}, {{Touch::Down, 540, 960}, {Touch::Move, 640, 960}}, 0, 0},
        // The press on the panel sets no step point: the drag off it is measured from the step
        // point of the earlier press, far to the right, so it pushes backwards.
        DragCase{{"APressOverTheUiSetsNoStepPoint"},
                 {{Touch::Down, 1000, 960}, {Touch::Up, 1000, 960}, {Touch::Down, 540, 960}, {Touch::Move, 560, 1150}},
                 0, 1},
        DragCase{{"TouchDrivingSwitchedOff"}, {{Touch::Down, 100, kY}, {Touch::Move, 400, kY}}, 0, 0, true}),
    testing::CaseName);

struct DeadZoneCase : testing::NamedCase {
    int screenWidth;
    float percentage, pixels;
};

class DeadZone : public DrivingTest, public ::testing::WithParamInterface<DeadZoneCase> {};

TEST_P(DeadZone, IsAShareOfTheScreenWidthTakenOnTheFirstFrame) {
    const DeadZoneCase& c = GetParam();
    Boot([&](Json& level) { level["objects"][3]["components"][1]["c_DeadzonePercentage"] = c.percentage; },
         c.screenWidth);
    EXPECT_FLOAT_EQ(Driving().m_DeadzoneInPixels, c.pixels);
    engine->GetInput().SetScreen(2 * c.screenWidth, 1920);
    Frames();
    EXPECT_FLOAT_EQ(Driving().m_DeadzoneInPixels, c.pixels) << "taken once";
}

INSTANTIATE_TEST_SUITE_P(Screens, DeadZone,
                         ::testing::Values(DeadZoneCase{{"Phone1080Default"}, 1080, 5, 54},
                                           DeadZoneCase{{"Narrow720"}, 720, 5, 36},
                                           DeadZoneCase{{"TenPercent"}, 1080, 10, 108}),
                         testing::CaseName);

TEST_F(DrivingTest, WheelsAreGatheredAFifteenthOfASecondAfterTheFirstFrame) {
    Boot();  // frame 0, at clock 0: Start schedules GetWheels
    Frames(3);
    EXPECT_TRUE(Driving().m_Wheels.empty()) << "3/60 s is not yet 1/15 s";
    Frames();
    ASSERT_EQ(Driving().m_Wheels.size(), 2u);
    EXPECT_EQ(Driving().m_Wheels[0]->name, "FrontWheel");
    EXPECT_EQ(Driving().m_OnWheelScripts.size(), 2u);
}

}  // namespace
}  // namespace gb::drivingtest
