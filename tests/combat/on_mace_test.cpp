// The mace: damage in proportion to its vehicle's speed with the player's floor and the cap, the
// re-hit distance, sections of a compound vehicle, the sparks that play once until the mace has
// moved away, and the inert mace cut loose from its vehicle.
#include <gtest/gtest.h>

#include <string>

#include "combat/health.hpp"
#include "combat/on_mace.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/render/particle_effect.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::combattest {
namespace {

// A vehicle (a body without gravity) holding a mace 0.6 ahead of its centre, pointing along +z. The targets wait
// far off to the side until a test brings one in front of the mace (`kStrike`): a wide block, the
// player's vehicle (a root with the driving component and one section), a block without health,
// and a wall on the sparks layer (8).
const char* kMaceLevel = R"({
  "format": 1, "scene": "mace",
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "Vehicle", "tag": "Player", "position": [0, 1, 0],
      "components": [ { "type": "PhysicsBody", "useGravity": false }, { "type": "BoxCollider" } ],
      "children": [
        { "name": "Mace", "tag": "InBuildWeapon", "position": [0, 0, 0.6],
          "components": [ { "type": "OnMace", "theSparkParticle": "component:sparks/ParticleEffect", "c_SparksLayermask": 256 } ],
          "children": [ { "id": "sparks", "name": "Sparks",
                          "components": [ { "type": "ParticleEffect", "kind": "sparks", "playOnAwake": false } ] } ] } ] },
    { "name": "Block", "tag": "Destroyable", "position": [50, 1, 1.2],
      "components": [ { "type": "BoxCollider", "size": [3, 1, 1] }, { "type": "Health", "CurrentHealth": 1000 } ] },
    { "name": "Rival", "tag": "Player", "position": [-50, 1, 1.2],
      "components": [ { "type": "PhysicsBody", "isKinematic": true, "useGravity": false },
                      { "type": "ControlledMovement" } ],
      "children": [ { "name": "Hull", "tag": "Destroyable",
                      "components": [ { "type": "BoxCollider" }, { "type": "Health", "CurrentHealth": 1000 } ] } ] },
    { "name": "Bare", "tag": "Destroyable", "position": [100, 1, 1.2], "components": [ { "type": "BoxCollider" } ] },
    { "name": "Wall", "layer": 8, "position": [0, 1, -50],
      "components": [ { "type": "BoxCollider", "size": [20, 4, 1] } ] }
  ] })";

// In front of the mace: the near face 0.1 from the mace's tip, well within the hit ray.
constexpr Vec3 kStrike{0, 1, 1.15f};
// Frames enough for a physics step or two, too few for the vehicle to cover the re-hit distance.
constexpr int kFewFrames = 3;

class MaceTest : public LevelTest {
public:
    void SetUp() override { Boot(kMaceLevel); }
    OnMace& Mace() { return Get<OnMace>("Vehicle/Mace"); }
    // Runs frames with the vehicle held in place but moving at `velocity`, so that its speed
    // counts while the target stays where the test put it.
    void Drive(Vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            Obj("Vehicle").SetPosition({0, 1, 0});
            Get<PhysicsBody>("Vehicle").velocity = velocity;
            Frames();
        }
    }
    void Bring(const std::string& path, Vec3 at = kStrike) { Obj(path).SetPosition(at); }
    float Lost(const std::string& path) { return 1000 - Get<Health>(path).CurrentHealth; }
    ParticleEffect& Sparks() { return Get<ParticleEffect>("Vehicle/Mace/Sparks"); }
};

struct SpeedCase : testing::NamedCase {
    float speed;
    bool onThePlayer;  // the struck vehicle carries the player's driving component
    float damage;
};

class MaceDamage : public MaceTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MaceDamage, SpeedTimesDamageFlooredOnThePlayerCappedAndCutDown) {
    const SpeedCase& c = GetParam();
    // Sideways: the speed counts whatever its direction, and the target stays in front.
    const std::string target = c.onThePlayer ? "Rival/Hull" : "Block";
    Bring(c.onThePlayer ? "Rival" : "Block");
    Drive({c.speed, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost(target), c.damage);
}

INSTANTIATE_TEST_SUITE_P(Speeds, MaceDamage,
                         ::testing::Values(SpeedCase{{"StandingDealsNothing"}, 0, false, 0},
                                           SpeedCase{{"SlowOnASection"}, 0.3f, false, 3},
                                           SpeedCase{{"SlowOnThePlayerIsRaisedToTheFloor"}, 0.3f, true, 5},
                                           SpeedCase{{"StandingOnThePlayerDealsTheFloor"}, 0, true, 5},
                                           SpeedCase{{"TwoUnitsASecond"}, 2, false, 20},
                                           SpeedCase{{"FastOnThePlayerIsNotFloored"}, 2, true, 20},
                                           SpeedCase{{"JustUnderTheCapIsCutDown"}, 3.49f, false, 34},
                                           SpeedCase{{"FarOverTheCapIsCapped"}, 8, false, 35}),
                         testing::CaseName);

// Mounted as a vehicle's parts are, on a section without a body of its own: the vehicle's body
// above the section gives the speed.
TEST_F(MaceTest, OnASectionTheMaceReadsTheVehiclesBody) {
    SceneObject& section = S().CreateObject("Section", &Obj("Vehicle"));
    Obj("Vehicle/Mace").SetParent(&section, true);
    Bring("Block");
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost("Block"), 20);
    EXPECT_EQ(Logged("weapon hit: kind=mace side=player target=Block damage=20"), 1);
}

TEST_F(MaceTest, ARestingMaceHitsOnceUntilTheTargetMovesBeyondTheReHitDistance) {
    Bring("Block");
    Drive({2, 0, 0}, 30);
    EXPECT_FLOAT_EQ(Lost("Block"), 20) << "one hit while the block stays put";
    Bring("Block", kStrike + Vec3{0.4f, 0, 0});
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost("Block"), 20) << "0.4 from the last struck position is within the re-hit distance";
    Bring("Block", kStrike + Vec3{-0.6f, 0, 0});
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost("Block"), 40) << "0.6 from the last struck position counts again";
}

TEST_F(MaceTest, AHitWithoutHealthStillMovesTheLastStruckPosition) {
    Bring("Bare");
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_EQ(Errors(), 0);
    Obj("Bare").SetPosition({100, 1, 1.2f});
    Bring("Block", kStrike + Vec3{0.3f, 0, 0});
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost("Block"), 0) << "within the re-hit distance of the bare block's place";
}

TEST_F(MaceTest, OtherTagsAreIgnored) {
    Obj("Block").tag = "Untagged";
    Bring("Block");
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost("Block"), 0);
}

TEST_F(MaceTest, SparksPlayOnceUntilTheMaceHasMovedAwayButEveryStepLogs) {
    EXPECT_FALSE(Sparks().IsPlaying());
    Bring("Wall", {0, 1, 1.5f});
    Frames(kFewFrames);
    EXPECT_TRUE(Sparks().IsPlaying());
    EXPECT_TRUE(Mace().m_PlayedParticleEffect);
    const int logged = Logged("Hit Registered");
    EXPECT_GE(logged, 1);
    Seconds(Sparks().Lifetime() + 0.5);
    EXPECT_FALSE(Sparks().IsPlaying()) << "still against the wall: no second burst";
    EXPECT_GT(Logged("Hit Registered"), logged) << "logged in every step the ray meets the wall";
    // 1.5 along the wall is within the reset distance, 2.5 beyond it.
    Obj("Vehicle").SetPosition({1.5f, 1, 0});
    Frames(kFewFrames);
    EXPECT_FALSE(Sparks().IsPlaying());
    Obj("Vehicle").SetPosition({2.5f, 1, 0});
    Frames(kFewFrames);
    EXPECT_TRUE(Sparks().IsPlaying()) << "armed again and the ray still meets the wall";
}

TEST_F(MaceTest, TheBlockIsNotOnTheSparksLayers) {
    Bring("Block");
    Drive({2, 0, 0}, kFewFrames);
    EXPECT_FLOAT_EQ(Lost("Block"), 20);
    EXPECT_EQ(Logged("Hit Registered"), 0);
    EXPECT_FALSE(Sparks().IsPlaying());
}

TEST_F(MaceTest, AMaceCutLooseNeitherHitsNorSparks) {
    Mace().Object().tag = "Untagged";
    Bring("Block");
    Bring("Wall", {0, 1, 1.5f});
    Drive({2, 0, 0}, 30);
    EXPECT_FLOAT_EQ(Lost("Block"), 0);
    EXPECT_EQ(Logged("Hit Registered"), 0);
    EXPECT_FALSE(Sparks().IsPlaying());
}

}  // namespace
}  // namespace gb::combattest
