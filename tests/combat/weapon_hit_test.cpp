// The weapon hit line: the damage written with up to two decimals and no trailing zeros, and the
// side told by the vehicle the weapon sits on, so that weapons on the opponent's vehicle, which
// act like the player's, are told apart in a fight's log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "combat/health.hpp"
#include "combat/weapon_hit.hpp"
#include "flow/game_manager.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::combattest {
namespace {

struct NumberCase : testing::NamedCase {
    float damage;
    const char* text;
};

class DamageNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DamageNumber, HasAtMostTwoDecimalsAndNoTrailingZeros) {
    EXPECT_EQ(DamageText(GetParam().damage), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Numbers, DamageNumber,
                         ::testing::Values(NumberCase{{"Whole"}, 20, "20"}, NumberCase{{"Ten"}, 10, "10"},
                                           NumberCase{{"Half"}, 4.5f, "4.5"}, NumberCase{{"Third"}, 1.0f / 3, "0.33"},
                                           NumberCase{{"RoundsUp"}, 2.999f, "3"},
                                           NumberCase{{"TwoDecimals"}, 12.25f, "12.25"},
                                           NumberCase{{"TieToEvenDown"}, 0.125f, "0.12"},
                                           NumberCase{{"TieToEvenUp"}, 0.375f, "0.38"},
                                           NumberCase{{"NegativeRoundingToZero"}, -0.004f, "0"},
                                           NumberCase{{"Negative"}, -2.5f, "-2.5"},
                                           NumberCase{{"Huge"}, 1e20f, "100000002004087734272"}),
                         testing::CaseName);

// The number as printf's "%.2f" writes it, with the zeros after the point taken off: what the
// damage number has always been, and what logs of old fights hold.
std::string PrintfDamageText(float damage) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(damage));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

TEST(DamageNumber, IsPrintfsTwoDecimalsForEveryKindOfValue) {
    std::vector<float> values = {0.005f, -0.005f, 1.005f, 2.675f, 99.995f, 1e-7f, 123456.789f, 9.99e14f, 1e15f, -1e15f,
                                 3e38f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Eighths hold every exact tie of the hundredths (.125, .375, .625, .875); thousandths come
    // near every other rounding edge.
    for (int k = -8000; k <= 8000; ++k) values.push_back(static_cast<float>(k) / 8);
    for (int k = -200000; k <= 200000; ++k) values.push_back(static_cast<float>(k) / 1000);
    // Any bits at all: most are far above or below the numbers a fight deals.
    std::mt19937 random(18);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    for (const float value : values) ASSERT_EQ(DamageText(value), PrintfDamageText(value)) << "bits of " << value;
}

// The opponent's vehicle (driven by BasicAi, turned to face -x) with a mace and a crossbow in
// front of its core, facing the player's vehicle, whose hull stands just within the mace's reach.
const char* kRivalLevel = R"({
  "format": 1, "scene": "rival",
  "templates": {
    "arrow": { "name": "Arrow",
      "components": [ { "type": "PhysicsBody", "useGravity": false },
                      { "type": "BoxCollider", "size": [0.3, 0.05, 0.05], "enabled": false },
                      { "type": "OnArrow", "c_HitDamageValue": 20 } ] }
  },
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "PlayerCar", "tag": "Player", "position": [0, 1, 0],
      "components": [ { "type": "PhysicsBody", "isKinematic": true, "useGravity": false },
                      { "type": "ControlledMovement" } ],
      "children": [ { "name": "Hull", "tag": "Destroyable",
                      "components": [ { "type": "BoxCollider", "size": [1.2, 1, 1] },
                                      { "type": "Health", "CurrentHealth": 1000 } ] } ] },
    { "name": "Rival", "tag": "Player", "position": [1.1, 1, 0], "rotation": [0, 180, 0],
      "components": [ { "type": "PhysicsBody", "isKinematic": true, "useGravity": false },
                      { "type": "BasicAi", "ChanceOfMirroringPlayer": 0, "ChanceOfRandomMovement": 0,
                        "MinimunDecisionTime": 1, "MaximumDecisionTime": 1 } ],
      "children": [
        { "name": "Core", "tag": "Player", "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
            { "type": "Health", "CurrentHealth": 1000, "c_isPlayerSection": true, "c_isAi": true } ] },
        { "name": "Mace", "tag": "InBuildWeapon", "position": [0.3, 0, 0], "rotation": [0, 90, 0],
          "components": [ { "type": "OnMace", "c_RaycastMaxDistance": 0.3 } ] },
        { "name": "Crossbow", "tag": "InBuildWeapon", "position": [0.25, 0.3, 0],
          "components": [ { "type": "ArrowFire", "c_MinCoolDownTime": 0.5, "c_MaxCoolDownTime": 0.5,
                            "c_ColliderDelay": 0.01, "c_ArrowPrefab": "template:arrow", "c_ForwardForce": 5 } ] } ] }
  ] })";

class RivalWeaponsTest : public LevelTest {};

TEST_F(RivalWeaponsTest, WeaponsOnTheOpponentsVehicleStrikeThePlayersAndSaySo) {
    Boot(kRivalLevel);
    GameManager::Instance->m_HasBuiltPlayer = true;
    Seconds(0.9);  // one shot, at 0.5 s
    EXPECT_EQ(Logged("weapon hit: kind=mace side=opponent target=Hull damage=5"), 1)
        << "a standing mace deals the floor on the player's vehicle, once";
    EXPECT_EQ(Logged("weapon hit: kind=crossbow side=opponent target=Hull damage=20"), 1);
    EXPECT_EQ(Logged("A"), 1) << "the turned vehicle's crossbow fires the other way";
    EXPECT_FLOAT_EQ(Get<Health>("PlayerCar/Hull").CurrentHealth, 1000 - 5 - 20);
    EXPECT_FLOAT_EQ(Get<Health>("Rival/Core").CurrentHealth, 1000) << "its own weapons spare it";
    EXPECT_EQ(Logged("side=player"), 0);
}

}  // namespace
}  // namespace gb::combattest
