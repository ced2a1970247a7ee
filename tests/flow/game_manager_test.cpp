// GameManager: the outcomes a core's death brings (the first decides, later ones only log, stop
// the camera and refilter), the move relays that tolerate a missing opponent, and the time scale
// set on creation, under which every timed behaviour of the level stretches alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/level_manager.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/ui/fade_group.hpp"
#include "tests/driving/driving_test_support.hpp"
#include "tests/support/named_case.hpp"
#include "tests/vehicle/vehicle_test_support.hpp"

namespace gb {
namespace {

using vehicletest::VehicleTest;

struct OutcomeCase : testing::NamedCase {
    std::vector<bool> opponentCoreDies;  // in call order: true PlayerDied, false PlayerWon
    int won, lost, completed, failed;
};

class Outcomes : public VehicleTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, TheFirstCoreDeathDecidesAndEveryOneStopsTheCamera) {
    const OutcomeCase& c = GetParam();
    Boot();
    LayCore();
    Lay("block", 1, 0);
    Build();
    Frames(70);  // the camera has handed over
    ASSERT_TRUE(Follow().Enabled());
    for (bool opponentCore : c.opponentCoreDies) {
        Follow().SetEnabled(true);
        if (opponentCore) Referee().PlayerDied();
        else Referee().PlayerWon();
        EXPECT_FALSE(Follow().Enabled());
    }
    EXPECT_EQ(Logged("PLAYER WON"), c.won);
    EXPECT_EQ(Logged("PLAYER LOST"), c.lost);
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), c.completed);
    EXPECT_EQ(Logged("TRACKING LEVEL FAILED"), c.failed);
    // The stopped camera stays where it is.
    const Vec3 at = CameraObject().Position();
    Holder().GetComponent<PhysicsBody>()->velocity = {5, 0, 0};
    Frames(20);
    EXPECT_EQ(CameraObject().Position(), at);
    EXPECT_EQ(Errors(), 0) << ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Deaths, Outcomes,
                         ::testing::Values(OutcomeCase{{"OpponentsCore"}, {true}, 1, 0, 1, 0},
                                           OutcomeCase{{"PlayersCore"}, {false}, 0, 1, 0, 1},
                                           OutcomeCase{{"OpponentsThenPlayers"}, {true, false}, 1, 1, 1, 0},
                                           OutcomeCase{{"PlayersThenOpponents"}, {false, true}, 1, 1, 0, 1},
                                           OutcomeCase{{"OpponentsTwice"}, {true, true}, 2, 0, 1, 0}),
                         testing::CaseName);

using drivingtest::DrivingTest;

TEST_F(DrivingTest, MovesReachARegisteredOpponent) {
    Boot();
    Referee().m_AiPlayerScript = Opponent();
    Referee().PlayerMovedForward();
    Referee().PlayerMovedForward();
    Referee().PlayerMovedBackwards();
    EXPECT_EQ(Opponent().forward, 2);
    EXPECT_EQ(Opponent().backwards, 1);
}

TEST_F(DrivingTest, MovesBeforeTheOpponentRegistersOrAfterItIsGoneDoNothing) {
    Boot();
    Referee().PlayerMovedForward();  // not registered yet
    EXPECT_EQ(Opponent().forward, 0);
    Referee().m_AiPlayerScript = Opponent();
    S().Destroy(*S().Find("Opponent"));
    Frames();
    EXPECT_FALSE(Referee().m_AiPlayerScript);
    Referee().PlayerMovedForward();
    Referee().PlayerMovedBackwards();
    // A registered component that has no such moves is passed over as well.
    Referee().m_AiPlayerScript = Ref<Component>(Body());
    Referee().PlayerMovedForward();
    EXPECT_EQ(Errors(), 0);
}

TEST_F(DrivingTest, TheRefereeSetsTheTimeScaleOnCreation) {
    Boot([](Json& level) { level["objects"][1]["components"][0]["c_StaticTimeScale"] = 0.25f; });
    EXPECT_FLOAT_EQ(engine->Time().timeScale, 0.25f);
    engine->RequestSceneLoad(S().Name());
    Frames();
    EXPECT_FLOAT_EQ(engine->Time().timeScale, 0.25f) << "set again on every scene load";
}

// Timed behaviours of a level, each from a start to a visible end.
struct TimedCase : testing::NamedCase {
    std::function<void(VehicleTest&)> begin;
    std::function<bool(VehicleTest&)> done;
};

void BuildTwoParts(VehicleTest& t) {
    t.LayCore();
    t.Lay("block", 1, 0);
    t.Build();
}

class TimeScale : public VehicleTest, public ::testing::WithParamInterface<TimedCase> {
public:
    // Frames from the start to the end, at a time scale.
    int FramesAt(float scale) {
        level = vehicletest::VehicleLevelJson();
        vehicletest::ComponentJson(level, "level", "GameManager")["c_StaticTimeScale"] = scale;
        Boot();
        GetParam().begin(*this);
        int frames = 0;
        while (!GetParam().done(*this) && frames < 1000) {
            Frames();
            ++frames;
        }
        return frames;
    }
};

TEST_P(TimeScale, HalfSpeedTakesTwiceTheFrames) {
    const int normal = FramesAt(1);
    const int half = FramesAt(0.5f);
    ASSERT_GT(normal, 5);
    // Within a frame either way at each speed: a fade ends on the frame its alpha reaches 1.
    EXPECT_NEAR(half, 2 * normal, 2) << "at scale 1: " << normal << " frames";
}

INSTANTIATE_TEST_SUITE_P(
    Behaviours, TimeScale,
    ::testing::Values(
        TimedCase{{"CameraHandOver"}, BuildTwoParts, [](VehicleTest& v) { return v.Driving().Enabled(); }},
        TimedCase{{"ProjectionBlend"}, BuildTwoParts,
                  [](VehicleTest& v) { return v.MainCamera().ProjectionMatrix() == v.Switcher().perspective; }},
        TimedCase{{"HandFadeIn"}, BuildTwoParts,
                  [](VehicleTest& v) { return v.S().Find("Hand")->GetComponent<FadeGroup>()->alpha >= 1; }},
        TimedCase{{"RestartAfterAWin"}, [](VehicleTest& v) { v.Referee().PlayerDied(); },
                  [](VehicleTest&) { return LevelManager::Instance->m_waitingForClickRestart; }},
        TimedCase{{"RestartAfterALoss"}, [](VehicleTest& v) { v.Referee().PlayerWon(); },
                  [](VehicleTest&) { return LevelManager::Instance->m_waitingForClickRestart; }}),
    testing::CaseName);

}  // namespace
}  // namespace gb
