// The weapon hit line: the damage written with up to two decimals and no trailing zeros, and the
// side told by the vehicle the weapon sits on, so that weapons on the opponent's vehicle, which
// act like the player's, are told apart in a fight's log.
#include <gtest/gtest.h>

#include <string>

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
                                           NumberCase{{"TwoDecimals"}, 12.25f, "12.25"}),
                         testing::CaseName);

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
