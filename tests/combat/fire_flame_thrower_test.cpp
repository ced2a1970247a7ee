// The flamethrower: its hit schedule and the flame on from the first hit until after the last,
// every collider in reach hit (a section with two colliders twice, its own vehicle's too), the
// burn each hit sets, a one-hit attack, and no fire before the player's vehicle is built or once
// the flamethrower is cut loose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/fire_flame_thrower.hpp"
#include "combat/health.hpp"
#include "flow/game_manager.hpp"
#include "tests/combat/combat_test_support.hpp"

namespace gb::combattest {
namespace {

// A vehicle with a flamethrower whose reach (radius 2) is centred 2 ahead; its own tail section
// and a block with two colliders lie inside it, a far block outside. Burning is off (burn time 0)
// unless a test turns it on, so that each hit shows as exactly its immediate half.
const char* kFlameLevel = R"({
  "format": 1, "scene": "flame",
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager", "c_MinimumBurnTime": 0, "c_MaxBurnTime": 0 } ] },
    { "name": "Vehicle", "tag": "Player", "position": [0, 1, 0],
      "children": [
        { "name": "Flamer", "tag": "InBuildWeapon",
          "components": [ { "type": "FireFlameThrower", "c_MinCoolDownTime": 0.5, "c_MaxCoolDownTime": 0.5,
                            "c_SphereCastCenter": "object:reach", "c_ParticleSystem": "object:flame" } ],
          "children": [ { "id": "reach", "name": "Reach", "position": [0, 0, 2] },
                        { "id": "flame", "name": "Flame", "active": false,
                          "components": [ { "type": "ParticleEffect", "kind": "fire" } ] } ] },
        { "name": "Tail", "tag": "Destroyable", "position": [0, 0, 1],
          "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] }, { "type": "Health", "CurrentHealth": 1000 } ] } ] },
    { "name": "Block", "tag": "Destroyable", "position": [0, 1, 3],
      "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
                      { "type": "BoxCollider", "size": [0.5, 0.5, 0.5], "center": [0.3, 0, 0] },
                      { "type": "Health", "CurrentHealth": 1000 } ] },
    { "name": "Far", "tag": "Destroyable", "position": [0, 1, 8],
      "components": [ { "type": "BoxCollider" }, { "type": "Health", "CurrentHealth": 1000 } ] }
  ] })";

class FlameTest : public LevelTest {
public:
    void SetUp() override { Boot(kFlameLevel); }
    FireFlameThrower& Flamer() { return Get<FireFlameThrower>("Vehicle/Flamer"); }
    void Built() { GameManager::Instance->m_HasBuiltPlayer = true; }
    float Lost(const std::string& path) { return 1000 - Get<Health>(path).CurrentHealth; }
    bool FlameOn() { return Obj("Vehicle/Flamer/Flame").ActiveSelf(); }
};

TEST_F(FlameTest, FiveHitsFourTenthsApartFlameOffAfterTheLast) {
    EXPECT_FLOAT_EQ(Flamer().m_TimeAllocatedToEachHit, 0.4f);
    Built();
    std::vector<int> hitFrames;
    int flameOnFrom = -1, flameOffAt = -1;
    float before = Lost("Vehicle/Tail");
    for (int frame = 0; frame < 150; ++frame) {
        Frames();
        if (Lost("Vehicle/Tail") > before) hitFrames.push_back(frame);
        before = Lost("Vehicle/Tail");
        if (FlameOn() && flameOnFrom < 0) flameOnFrom = frame;
        if (!FlameOn() && flameOnFrom >= 0 && flameOffAt < 0) flameOffAt = frame;
    }
    ASSERT_EQ(hitFrames.size(), 5u);
    for (size_t i = 1; i < hitFrames.size(); ++i) EXPECT_NEAR(hitFrames[i] - hitFrames[i - 1], 24, 1) << i;
    EXPECT_EQ(flameOnFrom, hitFrames.front()) << "on with the first hit";
    EXPECT_EQ(flameOffAt, hitFrames.back()) << "off in the step of the last hit";
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 5 * 4) << "its own vehicle burns too, half the rate per hit";
    EXPECT_FLOAT_EQ(Lost("Block"), 5 * 2 * 4) << "two colliders in reach: two hits each time";
    EXPECT_FLOAT_EQ(Lost("Far"), 0);
}

TEST_F(FlameTest, TheNextAttackFollowsAfterTheLastHitsSlotAndTheWait) {
    Built();
    Seconds(0.5 + 2.0 + 0.5 + 0.1);  // wait, attack, wait, first hit of the next attack
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 6 * 4);
}

TEST_F(FlameTest, NoFireBeforeThePlayersVehicleIsBuilt) {
    Seconds(3);
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 0);
    EXPECT_FALSE(FlameOn());
    Built();
    Seconds(0.6);
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 4) << "the waits went on and the next one fires";
}

TEST_F(FlameTest, ACutLooseFlamethrowerNeverFiresAgain) {
    Built();
    Obj("Vehicle/Flamer").tag = "Untagged";
    Seconds(5);
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 0);
    EXPECT_FALSE(FlameOn());
}

TEST_F(FlameTest, AOneHitAttackSwitchesTheFlameOffInTheStepItCameOn) {
    Flamer().c_AmountOfPotentialHits = 1;
    Built();
    bool everOn = false;
    for (int frame = 0; frame < 60; ++frame) {
        Frames();
        everOn = everOn || FlameOn();
    }
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 4);
    EXPECT_FALSE(everOn);
}

TEST_F(FlameTest, AnAttackOfNoHitsNeverLightsTheFlame) {
    Flamer().c_AmountOfPotentialHits = 0;
    Built();
    bool everOn = false;
    for (int frame = 0; frame < 120; ++frame) {
        Frames();
        everOn = everOn || FlameOn();
    }
    EXPECT_FALSE(everOn) << "a flame switched on with no last hit to switch it off would burn for good";
    EXPECT_FLOAT_EQ(Lost("Vehicle/Tail"), 0);
}

TEST_F(FlameTest, EachHitSetsTheBurnRateRatherThanAddingToIt) {
    GameManager::Instance->c_MinimumBurnTime = 2;
    GameManager::Instance->c_MaxBurnTime = 5;
    Built();
    Seconds(0.5 + 1.6 + 0.05);  // just after the last hit
    const Health& block = Get<Health>("Block");
    EXPECT_FLOAT_EQ(block.m_DamageRateOvertime, 8) << "two hits per step, the rate stays the hit's";
    EXPECT_GT(block.c_CurrentTime, 2 - 0.1f);
    EXPECT_LE(block.c_CurrentTime, 5);
    EXPECT_GT(Get<Health>("Vehicle/Tail").c_CurrentTime, 0) << "its own vehicle burns as well";
}

}  // namespace
}  // namespace gb::combattest
