// The crossbow and its arrows: launches a random wait apart and none before the player's vehicle
// is built, the reversed heading's narrow window with its log lines, the speed bonus, the
// collider delay, the strike on a section and the arrow stuck in the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/arrow_fire.hpp"
#include "combat/health.hpp"
#include "combat/on_arrow.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::combattest {
namespace {

// A vehicle (a body without gravity) with a crossbow firing along +x every half second; arrows
// fly without gravity, their collider comes on after 0.1 s. A block waits off to the side, a
// ground slab far below.
const char* kCrossbowLevel = R"({
  "format": 1, "scene": "crossbow",
  "templates": {
    "arrow": { "name": "Arrow",
      "components": [ { "type": "PhysicsBody", "useGravity": false },
                      { "type": "BoxCollider", "size": [0.3, 0.05, 0.05], "enabled": false },
                      { "type": "OnArrow", "c_HitDamageValue": 20 } ] }
  },
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "Vehicle", "position": [0, 1, 0],
      "components": [ { "type": "PhysicsBody", "useGravity": false } ],
      "children": [
        { "name": "Crossbow", "tag": "InBuildWeapon",
          "components": [ { "type": "ArrowFire", "c_MinCoolDownTime": 0.5, "c_MaxCoolDownTime": 0.5,
                            "c_ColliderDelay": 0.1, "c_ArrowPrefab": "template:arrow", "c_ForwardForce": 10 } ] } ] },
    { "name": "Block", "tag": "Destroyable", "position": [50, 1, 0],
      "components": [ { "type": "BoxCollider" }, { "type": "Health", "CurrentHealth": 1000 } ] },
    { "name": "Ground", "tag": "Ground", "position": [0, -50, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] }
  ] })";

class CrossbowTest : public LevelTest {
public:
    void SetUp() override { Boot(kCrossbowLevel); }
    ArrowFire& Crossbow() { return Get<ArrowFire>("Vehicle/Crossbow"); }
    void Built() { GameManager::Instance->m_HasBuiltPlayer = true; }
    int Launches() { return Logged("A") + Logged("B"); }
    void Drive(Vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            Obj("Vehicle").SetPosition({0, 1, 0});
            Get<PhysicsBody>("Vehicle").velocity = velocity;
            Frames();
        }
    }
    // Runs frames until the first arrow is out, then one physics step more for its impulse.
    SceneObject* FirstArrow(Vec3 velocity = {0, 0, 0}) {
        for (int i = 0; i < 120 && Launches() == 0; ++i) Drive(velocity, 1);
        Drive(velocity, 2);
        return S().Find("Arrow");
    }
    float Lost() { return 1000 - Get<Health>("Block").CurrentHealth; }
};

TEST_F(CrossbowTest, LaunchesOneToThreeSecondsApartAndNoneBeforeTheBuild) {
    Crossbow().c_MinCoolDownTime = 1;
    Crossbow().c_MaxCoolDownTime = 3;
    Seconds(4);
    EXPECT_EQ(Launches(), 0);
    EXPECT_EQ(CountNamed("Arrow"), 0);
    Built();
    std::vector<int> at;
    for (int frame = 0; frame < 60 * 30 && at.size() < 8; ++frame) {
        const int before = Launches();
        Frames();
        if (Launches() > before) at.push_back(frame);
    }
    ASSERT_EQ(at.size(), 8u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 60 - 1);
        EXPECT_LE(at[i] - at[i - 1], 180 + 1);
    }
}

TEST_F(CrossbowTest, TheNextWaitRunsAlongsideTheColliderDelay) {
    Crossbow().c_ColliderDelay = 2;  // longer than the wait
    Built();
    Seconds(1.6);
    EXPECT_EQ(Launches(), 3) << "launches every half second, delay or not";
}

struct HeadingCase : testing::NamedCase {
    float heading;
    bool reversed;
};

class CrossbowHeading : public CrossbowTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(CrossbowHeading, OnlyStrictlyWithinFiveOfAHalfTurnIsReversed) {
    Obj("Vehicle").SetEulerAngles({0, GetParam().heading, 0});
    Built();
    SceneObject* arrow = FirstArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(Logged("A"), GetParam().reversed ? 1 : 0);
    EXPECT_EQ(Logged("B"), GetParam().reversed ? 0 : 1);
    if (GetParam().reversed) {
        const Vec3 offset = Obj("Vehicle/Crossbow").Right() * 0.1f;
        char text[64];
        std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", offset.x, offset.y, offset.z);
        EXPECT_EQ(Logged(text), 1) << text;
        EXPECT_NEAR(arrow->EulerAngles().y, 180, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Headings, CrossbowHeading,
                         ::testing::Values(HeadingCase{{"Level"}, 0, false},
                                           HeadingCase{{"OneDegreeInside"}, 176, true},
                                           HeadingCase{{"AHalfTurn"}, 180, true},
                                           HeadingCase{{"FiveBelowIsNot"}, 175, false},
                                           HeadingCase{{"FiveAboveIsNot"}, 185, false}),
                         testing::CaseName);

struct BonusCase : testing::NamedCase {
    float vehicleX;
    float arrowSpeed;  // impulse 10 on a body of mass 1
};

class CrossbowBonus : public CrossbowTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(CrossbowBonus, DrivingTowardsPlusXSpeedsTheArrowUpToTwice) {
    Built();
    SceneObject* arrow = FirstArrow({GetParam().vehicleX, 0, 0});
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->GetComponent<PhysicsBody>()->velocity.Get().x, GetParam().arrowSpeed, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CrossbowBonus,
                         ::testing::Values(BonusCase{{"Standing"}, 0, 10}, BonusCase{{"OneUnitASecond"}, 1, 15},
                                           BonusCase{{"ThreeIsCappedAtTwice"}, 3, 20},
                                           BonusCase{{"BackwardsGivesNone"}, -3, 10}),
                         testing::CaseName);

TEST_F(CrossbowTest, AnArrowStrikesASectionOnceAndIsGone) {
    Obj("Block").SetPosition({3, 1, 0});
    Built();
    Drive({0, 0, 0}, 55);  // launch at 0.5 s, at the block a quarter of a second later, no second launch yet
    EXPECT_FLOAT_EQ(Lost(), 20);
    EXPECT_EQ(Logged("Arrow Collision"), 1);
    EXPECT_EQ(CountNamed("Arrow"), 0);
}

TEST_F(CrossbowTest, AnArrowWhoseColliderIsStillOffPassesThrough) {
    Crossbow().c_ColliderDelay = 3;
    Obj("Block").SetPosition({3, 1, 0});
    Built();
    Drive({0, 0, 0}, 50);
    EXPECT_FLOAT_EQ(Lost(), 0);
    EXPECT_EQ(Logged("Arrow Collision"), 0);
}

TEST_F(CrossbowTest, AnArrowInTheGroundFreezesStopsTurningAndGoesAfterFiveSeconds) {
    Obj("Ground").SetPosition({3, 1, 0});
    Obj("Ground").tag = "Ground";
    Built();
    SceneObject* arrow = FirstArrow();
    ASSERT_NE(arrow, nullptr);
    Ref<SceneObject> held(*arrow);
    Drive({0, 0, 0}, 30);
    ASSERT_TRUE(held);
    const OnArrow& onArrow = *held->GetComponent<OnArrow>();
    EXPECT_FALSE(onArrow.adjustingRotation);
    EXPECT_TRUE(held->GetComponent<PhysicsBody>()->isKinematic);
    const Vec3 stuck = held->Position();
    Seconds(1);
    ASSERT_TRUE(held) << "still there before its five seconds";
    EXPECT_NEAR(glm::distance(held->Position(), stuck), 0, 1e-4f);
    Seconds(3.6);
    EXPECT_FALSE(held) << "destroyed five seconds after launch";
}

// An arrow made straight from the template, nose along +x but rolled 30 degrees about it, flying
// straight down: each frame its nose swings a sixth of the way (10 per second at 60 frames a
// second) towards the path, and the roll is gone after the first turn.
TEST_F(CrossbowTest, AnArrowTurnsItsNoseAlongItsFlightAndDropsItsRoll) {
    SceneObject& arrow = S().Instantiate(*Crossbow().c_ArrowPrefab, {0, 20, 0}, QuatFromEuler({30, 0, 0}));
    PhysicsBody& body = *arrow.GetComponent<PhysicsBody>();
    body.velocity = {0, -5, 0};
    const Vec3 down{0, -1, 0};
    auto degreesOffPath = [&] { return glm::degrees(std::acos(std::clamp(glm::dot(arrow.Right(), down), -1.0f, 1.0f))); };
    Frames();
    EXPECT_NEAR(degreesOffPath(), 75, 0.5f) << "a sixth of the 90 degrees in one frame";
    EXPECT_NEAR(arrow.Forward().z, 1, 1e-4f) << "the turn is about z alone: no roll left";
    EXPECT_NEAR(arrow.Right().x, std::cos(glm::radians(15.0f)), 1e-3f) << "turned towards the path, not away";
    Seconds(0.5);
    EXPECT_LT(degreesOffPath(), 1) << "the nose has caught up with the path";

    // Thrown up and to the right instead, it follows that way.
    body.velocity = {3, 4, 0};
    Seconds(1);
    EXPECT_GT(glm::dot(arrow.Right(), glm::normalize(Vec3{3, 4, 0})), 0.9998f);
}

// An arrow at rest has no path to follow: its nose stays where it points (a turn towards no
// direction at all would swing it half a turn), and only its roll goes.
TEST_F(CrossbowTest, AStillArrowKeepsItsNose) {
    SceneObject& arrow = S().Instantiate(*Crossbow().c_ArrowPrefab, {0, 20, 0}, QuatFromEuler({30, 0, 40}));
    PhysicsBody& body = *arrow.GetComponent<PhysicsBody>();
    body.useGravity = false;
    body.velocity = {0, 0, 0};
    const Vec3 nose = arrow.Right();
    Frames(5);
    EXPECT_NEAR(glm::dot(arrow.Right(), nose), 1, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(arrow.Rotation(), FromToRotation({1, 0, 0}, nose))), 1, 1e-5f) << "its roll gone";
}

}  // namespace
}  // namespace gb::combattest
