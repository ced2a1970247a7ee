// BasicAi: it registers with the referee and idles until the player's vehicle exists; the
// brute-force flag scales chance, clock and forces; clock decisions move at their chance, a
// retreat with a quarter of the force; mirrored moves follow the player, except a retreat at or
// beyond c_MaxDistanceFromSpawn.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/basic_ai.hpp"
#include "platform/physics/physics_body.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::combattest {
namespace {

// An opponent floating without gravity or ground, a body of mass 2; the player's vehicle is a
// plain object that the tests name to the referee when they need it.
const char* kAiLevel = R"({
  "format": 1, "scene": "ai",
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "PlayerVehicle" },
    { "name": "Opponent", "position": [5, 1, 0],
      "components": [ { "type": "PhysicsBody", "mass": 2, "useGravity": false },
                      { "type": "BasicAi", "ChanceOfMirroringPlayer": 100, "ChanceOfRandomMovement": 50,
                        "ForwardForce": 40, "MinimunDecisionTime": 1, "MaximumDecisionTime": 2,
                        "MinRandomForce": 100, "MaxRandomForce": 200, "c_MaxDistanceFromSpawn": 3 } ] }
  ] })";

constexpr float kStep = 0.02f;  // a continuous force acts for one physics step
constexpr float kMass = 2;

class AiTest : public LevelTest {
public:
    void BootAi(const std::function<void(Json&)>& patch = {}) {
        Boot(kAiLevel, [&](Json& level) {
            if (patch) patch(level["objects"][2]["components"][1]);
        });
    }
    BasicAi& Ai() { return Get<BasicAi>("Opponent"); }
    PhysicsBody& Body() { return Get<PhysicsBody>("Opponent"); }
    void NameThePlayersVehicle() { GameManager::Instance->m_BuiltPlayer = Obj("PlayerVehicle"); }
    // The forces of the last frames, in force units, from the velocity they left.
    float ForceSoFar() { return Body().velocity.Get().x * kMass / kStep; }
};

TEST_F(AiTest, RegistersAndIdlesUntilThePlayersVehicleExists) {
    BootAi([](Json& ai) { ai["ChanceOfRandomMovement"] = 100; });
    EXPECT_EQ(GameManager::Instance->m_AiPlayerScript.Get(), &Ai()) << "registered on its first frame";
    EXPECT_NEAR(glm::distance(Ai().m_DefaultPosition, Vec3{5, 1, 0}), 0, 1e-5f);
    const float clock = Ai().m_CurrentClockTime;
    Seconds(5);
    EXPECT_EQ(Ai().m_CurrentClockTime, clock) << "no clock during the build phase";
    EXPECT_EQ(Body().velocity.Get().x, 0);
    EXPECT_FALSE(Ai().m_MainPlayer);

    NameThePlayersVehicle();
    Frames();
    EXPECT_EQ(Ai().m_MainPlayer.Get(), &Obj("PlayerVehicle"));
    EXPECT_LT(Ai().m_CurrentClockTime, clock);
    Seconds(4.5);  // at least two decisions, each of which moves
    Frames(2);
    EXPECT_NE(Body().velocity.Get().x, 0);
}

TEST_F(AiTest, TheRefereeRelaysThePlayersMovesToIt) {
    BootAi();
    GameManager::Instance->PlayerMovedForward();
    Frames(2);
    EXPECT_NEAR(ForceSoFar(), -40, 1e-3f) << "a mirrored advance towards the player, along -x";
}

struct ScalingCase : testing::NamedCase {
    bool bruteForce;
    float chance, minTime, maxTime, minForce, maxForce;
};

class BruteForce : public AiTest, public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(BruteForce, ScalesChanceClockAndForcesOnce) {
    const ScalingCase& c = GetParam();
    BootAi([&](Json& ai) { ai["c_ContainsBruteForceWeapon"] = c.bruteForce; });
    EXPECT_FLOAT_EQ(Ai().ChanceOfRandomMovement, c.chance);
    EXPECT_FLOAT_EQ(Ai().MinimunDecisionTime, c.minTime);
    EXPECT_FLOAT_EQ(Ai().MaximumDecisionTime, c.maxTime);
    EXPECT_FLOAT_EQ(Ai().MinRandomForce, c.minForce);
    EXPECT_FLOAT_EQ(Ai().MaxRandomForce, c.maxForce);
    EXPECT_FLOAT_EQ(Ai().ChanceOfMirroringPlayer, 100) << "mirroring is not scaled";
    EXPECT_FLOAT_EQ(Ai().ForwardForce, 40);
    // The first clock was drawn from the configured 1-2 s, before any scaling.
    EXPECT_GE(Ai().m_CurrentClockTime, 1 - 1.0f / 60);
    EXPECT_LE(Ai().m_CurrentClockTime, 2);
}

INSTANTIATE_TEST_SUITE_P(Flags, BruteForce,
                         ::testing::Values(ScalingCase{{"WithoutTheFlagNothingChanges"}, false, 50, 1, 2, 100, 200},
                                           ScalingCase{{"TheFlagScalesByTwoAndAHalf"}, true, 125, 0.4f, 0.8f, 250, 500}),
                         testing::CaseName);

struct ClockCase : testing::NamedCase {
    float chance;
    bool bruteForce;
    bool everyDecisionMoves;  // else none does
};

class ClockDecisions : public AiTest, public ::testing::WithParamInterface<ClockCase> {};

// With a fixed force F, each decision adds -F (advance) or +F/4 (retreat), one physics step
// each; the decisions are counted by the clock's resets.
TEST_P(ClockDecisions, MoveAtTheirChanceARetreatWithAQuarter) {
    const ClockCase& c = GetParam();
    const float scale = c.bruteForce ? 2.5f : 1;
    constexpr float kForce = 80;
    BootAi([&](Json& ai) {
        ai["ChanceOfRandomMovement"] = c.chance;
        ai["c_ContainsBruteForceWeapon"] = c.bruteForce;
        ai["MinimunDecisionTime"] = ai["MaximumDecisionTime"] = 0.25f * scale;
        ai["MinRandomForce"] = ai["MaxRandomForce"] = kForce / scale;
    });
    NameThePlayersVehicle();
    int decisions = 0;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        const float before = Ai().m_CurrentClockTime;
        Frames();
        decisions += Ai().m_CurrentClockTime > before;
    }
    Frames(2);
    ASSERT_GE(decisions, 18);
    const float units = ForceSoFar() / kForce;  // -advances + retreats / 4
    if (!c.everyDecisionMoves) {
        EXPECT_EQ(units, 0);
        return;
    }
    // advances + retreats = decisions, so advances = (decisions / 4 - units) / 1.25.
    const float advances = (decisions * 0.25f - units) / 1.25f;
    EXPECT_NEAR(advances, std::round(advances), 1e-2f) << "every decision moved, by F or F/4";
    EXPECT_GT(advances, 0);
    EXPECT_LT(advances, decisions) << "some decisions retreat";
}

INSTANTIATE_TEST_SUITE_P(Chances, ClockDecisions,
                         ::testing::Values(ClockCase{{"ZeroNeverMoves"}, 0, false, false},
                                           ClockCase{{"AHundredMovesEveryTime"}, 100, false, true},
                                           ClockCase{{"FiftyWithBruteForceIs125AndMovesEveryTime"}, 50, true, true}),
                         testing::CaseName);

struct MirrorCase : testing::NamedCase {
    bool forward;
    float chance;
    float fromSpawn;  // distance of the opponent from its spawn point
    float force;      // expected push along x; 0: refused
};

class Mirroring : public AiTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(Mirroring, FollowsThePlayerButRetreatsOnlyNearItsSpawn) {
    const MirrorCase& c = GetParam();
    BootAi([&](Json& ai) { ai["ChanceOfMirroringPlayer"] = c.chance; });
    Ai().m_DefaultPosition = Obj("Opponent").Position() - Vec3{c.fromSpawn, 0, 0};
    Ai().m_CurrentClockTime = 100;
    if (c.forward) Ai().PlayerMovedForward();
    else Ai().PlayerMovedBackwards();
    Frames(2);
    EXPECT_NEAR(ForceSoFar(), c.force, 1e-3f);
    if (c.force != 0) {
        EXPECT_GE(Ai().m_CurrentClockTime, 1 - 2.0f / 60) << "a mirrored move draws a new clock";
        EXPECT_LE(Ai().m_CurrentClockTime, 2);
    } else {
        EXPECT_GT(Ai().m_CurrentClockTime, 99) << "a refused move leaves the clock running";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Mirroring,
    ::testing::Values(MirrorCase{{"AdvanceMirrored"}, true, 100, 0, -40},
                      MirrorCase{{"AdvanceAtChanceZeroIgnored"}, true, 0, 0, 0},
                      MirrorCase{{"AdvanceFarFromSpawnStillMirrored"}, true, 100, 10, -40},
                      MirrorCase{{"RetreatNearSpawnMirrored"}, false, 100, 2.9f, 40},
                      MirrorCase{{"RetreatAtTheLimitRefused"}, false, 100, 3, 0},
                      MirrorCase{{"RetreatBeyondTheLimitRefused"}, false, 100, 4, 0},
                      MirrorCase{{"RetreatAtChanceZeroIgnored"}, false, 0, 0, 0}),
    testing::CaseName);

}  // namespace
}  // namespace gb::combattest
