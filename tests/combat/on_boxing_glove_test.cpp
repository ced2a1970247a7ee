// The boxing glove: its damage table (speed, the player's floor, the cap, cut down), one probe per
// punch that stops at the first thing in its way, the shove that depends on the glove's right
// axis, the cycle of waits, extension and retraction, the never-extending glove, and no punch
// before the player's vehicle is built.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "combat/health.hpp"
#include "combat/on_boxing_glove.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::combattest {
namespace {

// A vehicle (a body without gravity) with a glove 0.6 ahead of its centre that punches out to 1.0;
// the test turns the glove so that its down axis points along +z. Targets wait off to the side:
// a block, the player's vehicle (a root with the driving component and one section) and a thin
// untagged wall.
const char* kGloveLevel = R"({
  "format": 1, "scene": "glove",
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "Vehicle", "position": [0, 1, 0],
      "components": [ { "type": "PhysicsBody", "useGravity": false }, { "type": "BoxCollider", "size": [0.4, 0.4, 0.4] } ],
      "children": [
        { "name": "Glove", "tag": "InBuildWeapon", "position": [0, 0, 0.6],
          "components": [ { "type": "OnBoxingGlove", "c_MinCoolDownTime": 0.5, "c_MaxCoolDownTime": 0.5,
                            "c_PunchArm": "object:arm", "c_FullyExtendedLocalPosition": [0, 0, 1],
                            "c_FullyExtendedArmScale": [1, 1, 3], "c_ThrowPunchSpeed": 4,
                            "c_RetractPunchSpeed": 2, "c_RaycastMaxDistance": 0.3 } ] },
        { "id": "arm", "name": "Arm", "position": [0, 0, 0.4] } ] },
    { "name": "Block", "tag": "Destroyable", "position": [50, 1, 1.5],
      "components": [ { "type": "BoxCollider" }, { "type": "Health", "CurrentHealth": 1000 } ] },
    { "name": "Rival", "tag": "Player", "position": [-50, 1, 1.5],
      "components": [ { "type": "PhysicsBody", "useGravity": false }, { "type": "ControlledMovement" } ],
      "children": [ { "name": "Hull", "tag": "Destroyable",
                      "components": [ { "type": "BoxCollider" }, { "type": "Health", "CurrentHealth": 1000 } ] } ] },
    { "name": "Wall", "position": [0, 1, -50], "components": [ { "type": "BoxCollider", "size": [2, 2, 0.1] } ] }
  ] })";

constexpr Vec3 kStrike{0, 1, 1.5f};  // in front of the glove: within reach once it is under way

// The glove's axes as columns: right, up, forward.
Quat Axes(Vec3 right, Vec3 up) { return glm::quat_cast(glm::mat3(right, up, glm::cross(right, up))); }

class GloveTest : public LevelTest {
public:
    void SetUp() override {
        Boot(kGloveLevel);
        Obj("Vehicle/Glove").SetLocalRotation(Axes({1, 0, 0}, {0, 0, -1}));  // right level: no shove
    }
    OnBoxingGlove& Glove() { return Get<OnBoxingGlove>("Vehicle/Glove"); }
    void Built() { GameManager::Instance->m_HasBuiltPlayer = true; }
    // Runs frames with the vehicle held in place but moving at `velocity`.
    void Drive(Vec3 velocity, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Obj("Vehicle").SetPosition({0, 1, 0});
            Get<PhysicsBody>("Vehicle").velocity = velocity;
            Frames();
        }
    }
    float Lost(const std::string& path) { return 1000 - Get<Health>(path).CurrentHealth; }
    float Reach() { return Obj("Vehicle/Glove").LocalPosition().z; }
};

struct BlowCase : testing::NamedCase {
    float speed;
    bool onThePlayer;
    int minimumHitDamage;
    float damage;
};

class GloveDamage : public GloveTest, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(GloveDamage, OneBlowPerPunchFromTheVehiclesSpeed) {
    const BlowCase& c = GetParam();
    Glove().c_MinimumHitDamage = c.minimumHitDamage;
    Obj(c.onThePlayer ? "Rival" : "Block").SetPosition(kStrike);
    Built();
    Drive({c.speed, 0, 0}, 1.2);  // one punch: wait 0.5, out 0.25, back 0.5
    EXPECT_FLOAT_EQ(Lost(c.onThePlayer ? "Rival/Hull" : "Block"), c.damage);
    EXPECT_EQ(Logged("Boxing glove hit"), 1) << "one probe hit per punch";
}

INSTANTIATE_TEST_SUITE_P(Blows, GloveDamage,
                         ::testing::Values(BlowCase{{"Standing"}, 0, false, 10, 10},
                                           BlowCase{{"TwoAndAHalfUnitsASecond"}, 2.5f, false, 10, 20},
                                           BlowCase{{"NineteenPointNineIsCutDown"}, 2.475f, false, 10, 19},
                                           BlowCase{{"FiveUnitsASecond"}, 5, false, 10, 30},
                                           BlowCase{{"FastIsCapped"}, 100, false, 10, 35},
                                           BlowCase{{"WeakOnThePlayerIsRaisedToTheFloor"}, 0, true, 2, 5},
                                           BlowCase{{"WeakOnASectionIsNot"}, 0, false, 2, 2},
                                           BlowCase{{"FastOnThePlayerIsCapped"}, 100, true, 10, 35}),
                         testing::CaseName);

TEST_F(GloveTest, NoPunchBeforeThePlayersVehicleIsBuilt) {
    Obj("Block").SetPosition(kStrike);
    Drive({0, 0, 0}, 3);
    EXPECT_EQ(Logged("Boxing glove hit"), 0);
    EXPECT_FLOAT_EQ(Reach(), 0.6f) << "the glove stayed at rest";
    Built();
    Drive({0, 0, 0}, 1.2);
    EXPECT_FLOAT_EQ(Lost("Block"), 10);
}

TEST_F(GloveTest, AnUntaggedObjectFirstInTheWayEndsTheProbingOfThatPunch) {
    // The thin wall is in reach at rest; the glove passes through it towards the block.
    Obj("Wall").SetPosition({0, 1, 0.85f});
    Obj("Block").SetPosition(kStrike);
    Built();
    Drive({0, 0, 0}, 1.2);
    EXPECT_EQ(Logged("Boxing glove hit"), 0);
    EXPECT_FLOAT_EQ(Lost("Block"), 0);
    Obj("Wall").SetPosition({0, 1, -50});
    Drive({0, 0, 0}, 1.3);
    EXPECT_FLOAT_EQ(Lost("Block"), 10) << "the next punch probes afresh";
}

TEST_F(GloveTest, OutInAQuarterSecondBackAtTheRetractSpeedArmStretched) {
    Built();
    Drive({0, 0, 0}, 0.4);
    EXPECT_FLOAT_EQ(Reach(), 0.6f) << "still waiting";
    for (int i = 0; i < 60 && Reach() <= 0.6f + 1e-5f; ++i) Drive({0, 0, 0}, 1.0 / 60);
    int framesOut = 1;  // the frame that set out
    while (Reach() < 1.0f - 1e-5f && framesOut < 60) {
        Drive({0, 0, 0}, 1.0 / 60);
        ++framesOut;
    }
    EXPECT_NEAR(framesOut, 15, 1) << "ratio speed 4: a quarter of a second";
    EXPECT_NEAR(Obj("Vehicle/Arm").LocalScale().z, 3, 1e-5f);
    int framesBack = 0;
    while (Reach() > 0.6f + 1e-5f && framesBack < 120) {
        Drive({0, 0, 0}, 1.0 / 60);
        ++framesBack;
    }
    EXPECT_NEAR(framesBack, 31, 2) << "ratio speed 2 from 1: half a second";
    EXPECT_NEAR(Obj("Vehicle/Arm").LocalScale().z, 1, 1e-5f);
}

TEST_F(GloveTest, ConsecutivePunchesRestBetweenTheCooldownBounds) {
    Glove().c_MinCoolDownTime = 1;
    Glove().c_MaxCoolDownTime = 3;
    Built();
    std::vector<int> rests;
    int rest = 0;
    bool out = false;
    for (int frame = 0; frame < 60 * 40 && rests.size() < 8; ++frame) {
        Drive({0, 0, 0}, 1.0 / 60);
        const bool nowOut = Reach() > 0.6f + 1e-5f;
        if (nowOut && !out && frame > rest) rests.push_back(rest);
        if (!nowOut && out) rest = 0;
        rest += !nowOut;
        out = nowOut;
    }
    ASSERT_EQ(rests.size(), 8u);
    for (size_t i = 1; i < rests.size(); ++i) {  // the first rest also counts the start-up frame
        EXPECT_GE(rests[i], 60 - 2);
        EXPECT_LE(rests[i], 180 + 2);
    }
    EXPECT_NE(*std::min_element(rests.begin() + 1, rests.end()), *std::max_element(rests.begin() + 1, rests.end()))
        << "the waits are drawn, not fixed";
}

TEST_F(GloveTest, AGloveWhoseExtensionIsItsRestNeverExtendsNorStrikes) {
    Glove().c_FullyExtendedLocalPosition = {0, 0, 0.6f};
    Obj("Block").SetPosition({0, 1, 1.2f});  // in reach at rest
    Built();
    Drive({0, 0, 0}, 3);
    EXPECT_FLOAT_EQ(Reach(), 0.6f);
    EXPECT_EQ(Logged("Boxing glove hit"), 0);
}

struct ShoveCase : testing::NamedCase {
    Vec3 right;  // the glove's right axis; its down axis points along +z
    float shove; // the rival's speed along +z after the blow
};

class GloveShove : public GloveTest, public ::testing::WithParamInterface<ShoveCase> {};

TEST_P(GloveShove, TheShoveFollowsHowFarTheRightAxisPointsDown) {
    Obj("Vehicle/Glove").SetLocalRotation(Axes(GetParam().right, {0, 0, -1}));
    Obj("Rival").SetPosition(kStrike);
    Built();
    Drive({0, 0, 0}, 1.2);
    ASSERT_EQ(Logged("Boxing glove hit"), 1);
    // 250 for one step of 0.02 s on a body of mass 1.
    EXPECT_NEAR(Get<PhysicsBody>("Rival").velocity.Get().z, GetParam().shove, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Axes, GloveShove,
                         ::testing::Values(ShoveCase{{"RightPointingDownShovesFully"}, {0, -1, 0}, 5},
                                           ShoveCase{{"RightLevelDoesNotShove"}, {1, 0, 0}, 0},
                                           ShoveCase{{"RightHalfwayDownShovesPartly"}, {0.70710678f, -0.70710678f, 0}, 3.5355f}),
                         testing::CaseName);

}  // namespace
}  // namespace gb::combattest
