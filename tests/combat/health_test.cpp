// Health: the damage-number threshold and its one-at-a-time display, death at zero, the fade of
// each renderer's own material, burning and its fire objects, the outcome of a core's death and
// the lava that only kills cores.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/health.hpp"
#include "combat/lava_collision.hpp"
#include "combat/visual_health_subtract.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/text_label.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"
#include "vehicle/build_filtering.hpp"

namespace gb::combattest {
namespace {

// A vehicle of three sections in a row, a core between two blocks of the same colour, under a
// root with the structural filter and a damage display whose numbers live half a second.
const char* kHealthLevel = R"({
  "format": 1, "scene": "health",
  "templates": {
    "number": { "name": "DamageNumber", "children": [ { "name": "Text", "components": [ { "type": "TextLabel" } ] } ] }
  },
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "Vehicle", "position": [0, 1, 0],
      "components": [ { "type": "BuildFiltering" },
                      { "type": "VisualHealthSubtract", "c_TextAnimationPrefab": "template:number",
                        "c_AnimationLength": 0.5, "c_TextHeightOffset": 1.5 } ],
      "children": [
        { "name": "Block", "tag": "Destroyable", "position": [-0.5, 0, 0],
          "components": [ { "type": "Health", "CurrentHealth": 40, "c_FireParticles": ["object:fire1", "object:fire2"] },
                          { "type": "MeshRenderer", "color": [0.2, 0.4, 0.6, 1] } ],
          "children": [ { "name": "Trim", "components": [ { "type": "MeshRenderer", "color": [0.9, 0.9, 0.9, 1] } ] },
                        { "id": "fire1", "name": "Fire1", "active": false },
                        { "id": "fire2", "name": "Fire2", "active": false } ] },
        { "name": "Core", "tag": "Player",
          "components": [ { "type": "Health", "CurrentHealth": 100, "c_isPlayerSection": true },
                          { "type": "BoxCollider" } ] },
        { "name": "Twin", "tag": "Destroyable", "position": [0.5, 0, 0],
          "components": [ { "type": "Health" }, { "type": "MeshRenderer", "color": [0.2, 0.4, 0.6, 1] } ] } ] }
  ] })";

// Every test starts from a fresh boot of the three-section vehicle. The tests read values set up
// at start without running a frame first, so they rely on Boot having carried the components
// through their start-up.
class HealthTest : public LevelTest {
public:
    void SetUp() override { Boot(kHealthLevel); }
    Health& Section(const std::string& name) { return Get<Health>("Vehicle/" + name); }
    VisualHealthSubtract& Display() { return Get<VisualHealthSubtract>("Vehicle"); }
    // Counts log lines rather than live objects, so the total keeps growing after a number has
    // vanished. Compare CountNamed, which sees only the numbers still in the scene.
    int NumbersShown() { return Logged("Show visual text"); }
};

TEST_F(HealthTest, FirstFrameTakesFullHealthFadeFloorAndDisplay) {
    // The level gives Block a CurrentHealth of 40, and that configured value becomes the full
    // health the fade is measured against. Twin configures none and so keeps the component's own
    // 50.
    Health& block = Section("Block");
    EXPECT_EQ(block.c_DefaultHealth, 40);
    EXPECT_FLOAT_EQ(block.c_MinimumAlphaValue, 0.1f);
    EXPECT_EQ(block.theVisualHealthScript.Get(), &Display()) << "found on the nearest ancestor";
    EXPECT_EQ(Section("Twin").CurrentHealth, 50) << "the default full health";
}

struct ThresholdCase : testing::NamedCase {
    float damage;
    // Serves as both the expected count of log lines and the expected count of objects, which
    // agree because each case lands a single hit and looks before any time passes.
    int numbers;
};

class NumberThreshold : public HealthTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(NumberThreshold, OnlyHitsAboveFiveShowANumber) {
    Section("Core").SubtractHealth(GetParam().damage);
    EXPECT_EQ(NumbersShown(), GetParam().numbers);
    EXPECT_EQ(CountNamed("DamageNumber"), GetParam().numbers);
    EXPECT_FLOAT_EQ(Section("Core").CurrentHealth, 100 - GetParam().damage) << "the damage lands either way";
}

// The pair 5 and 5.01 pins the bound as strict: a hit of exactly five shows nothing.
INSTANTIATE_TEST_SUITE_P(Hits, NumberThreshold,
                         ::testing::Values(ThresholdCase{{"FiveShowsNone"}, 5, 0},
                                           ThresholdCase{{"JustOverFiveShowsOne"}, 5.01f, 1},
                                           ThresholdCase{{"ASmallHitShowsNone"}, 1, 0},
                                           ThresholdCase{{"ABigHitShowsOne"}, 35, 1}),
                         testing::CaseName);

TEST_F(HealthTest, OneNumberPerDisplayAtATimeAboveTheDisplay) {
    Section("Core").SubtractHealth(6);
    SceneObject* number = S().Find("DamageNumber");
    ASSERT_NE(number, nullptr);
    // The display's object stands at (0, 1, 0), so a height offset of 1.5 puts the number at y =
    // 2.5. The core that was hit has no say in the position. The 2 along z is not set by the
    // level.
    const Vec3 at = number->Position();
    EXPECT_NEAR(at.x, 0, 1e-5f);
    EXPECT_NEAR(at.y, 1 + 1.5f, 1e-5f) << "the display's object plus the height offset";
    EXPECT_NEAR(at.z, 2, 1e-5f);
    // This flag is the gate shared by all sections under the display: it closes when a number
    // appears and opens again when that number's lifetime ends.
    EXPECT_FALSE(Display().m_CanShowText);
    // Another section of the same vehicle, hit while the number is up: dropped, not queued.
    Section("Twin").SubtractHealth(35);
    EXPECT_EQ(NumbersShown(), 1);
    // Just past the half-second lifetime the level configures, so both the object and the closed
    // gate should have been released.
    Seconds(0.6);
    EXPECT_EQ(CountNamed("DamageNumber"), 0) << "the number is gone after its lifetime";
    EXPECT_TRUE(Display().m_CanShowText);
    EXPECT_EQ(NumbersShown(), 1) << "the dropped request did not come back";
    Section("Twin").SubtractHealth(6);
    EXPECT_EQ(NumbersShown(), 2);
}

TEST_F(HealthTest, NumbersAreDrawnFrom250To399WhateverTheDamage) {
    std::set<int> seen;
    // Sixty hits alternating 35 and 6 add up to 30 * 41 = 1230, far beyond the core's 100, so the
    // health is raised to keep the core alive through the loop.
    Section("Core").CurrentHealth = 1e6f;
    for (int i = 0; i < 60; ++i) {
        Section("Core").SubtractHealth(i % 2 ? 6.0f : 35.0f);
        const SceneObject* number = S().Find("DamageNumber");
        ASSERT_NE(number, nullptr);
        const std::string text = number->GetComponentInChildren<TextLabel>(true)->text;
        ASSERT_EQ(text.front(), '-') << text;
        // The label reads as a minus sign followed by digits; the sign is cut off so that the
        // bounds below apply to a positive value.
        const int value = std::stoi(text.substr(1));
        EXPECT_GE(value, 250);
        EXPECT_LE(value, 399);
        seen.insert(value);
        // Must outlast the 0.5 s lifetime. With a shorter wait the next hit would be dropped and
        // Find would return the previous number again.
        Seconds(0.55);
    }
    // Sixty even draws from the 150 possible values give about 50 different ones, so a bound of 30
    // leaves ample room for chance repeats while still catching a fixed or narrow choice.
    EXPECT_GT(seen.size(), 30u) << "drawn at random, not fixed";
}

struct DeathCase : testing::NamedCase {
    float health, damage;
    bool dies;
};

class DeathAtZero : public HealthTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathAtZero, ZeroOrBelowDestroysTheSection) {
    Section("Block").CurrentHealth = GetParam().health;
    Section("Block").SubtractHealth(GetParam().damage);
    // Destruction is deferred: a dead section is only marked at first, and a frame has to pass
    // before Find stops returning it.
    Frames();
    EXPECT_EQ(S().Find("Vehicle/Block") == nullptr, GetParam().dies);
    EXPECT_EQ(Logged("A player died"), 0) << "not a core";
}

// The first case leaves 0.01 health and must survive, which shows that health is not rounded down
// before the comparison with zero.
INSTANTIATE_TEST_SUITE_P(Damage, DeathAtZero,
                         ::testing::Values(DeathCase{{"JustShortOfZeroLives"}, 40, 39.99f, false},
                                           DeathCase{{"ExactlyZeroDies"}, 40, 40, true},
                                           DeathCase{{"BelowZeroDies"}, 40, 41, true}),
                         testing::CaseName);

struct FadeCase : testing::NamedCase {
    float health;  // of full health 40
    float alpha;
};

class Fade : public HealthTest, public ::testing::WithParamInterface<FadeCase> {};

// The expected alphas lie on a straight line from the 0.1 floor at zero health to 1 at full
// health. At 20 of 40 that is 0.1 + 0.9 * 0.5 = 0.55. Trim, a child with a renderer of its own,
// must fade along with the block.
TEST_P(Fade, AlphaFollowsHealthDownToTheFloor) {
    Health& block = Section("Block");
    // Turns the wanted health into the damage that reaches it: -30 needs a hit of 70, and full
    // health needs a hit of 0, which still goes through the same call.
    block.SubtractHealth(40 - GetParam().health);
    for (const char* path : {"Vehicle/Block", "Vehicle/Block/Trim"}) {
        if (!S().Find(path)) continue;  // a dead section's object may already be marked
        const Rgba c = Get<MeshRenderer>(path).GetMaterial().color;
        EXPECT_NEAR(c.a, GetParam().alpha, 1e-5f) << path;
    }
    const Rgba own = Get<MeshRenderer>("Vehicle/Block").GetMaterial().color;
    EXPECT_FLOAT_EQ(own.r, 0.2f) << "red, green and blue are left alone";
    EXPECT_FLOAT_EQ(own.g, 0.4f);
    EXPECT_FLOAT_EQ(own.b, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Health, Fade,
                         ::testing::Values(FadeCase{{"FullIsOpaque"}, 40, 1},
                                           FadeCase{{"HalfIsPointFiftyFive"}, 20, 0.55f},
                                           FadeCase{{"ZeroIsTheFloor"}, 0, 0.1f},
                                           FadeCase{{"BelowZeroStaysAtTheFloor"}, -30, 0.1f}),
                         testing::CaseName);

TEST_F(HealthTest, EachRendererFadesItsOwnMaterialInstance) {
    Section("Block").SubtractHealth(20);
    EXPECT_NEAR(Get<MeshRenderer>("Vehicle/Block").GetMaterial().color.a, 0.55f, 1e-5f);
    // The twin was configured with the same material colour: it is left as it was.
    EXPECT_FLOAT_EQ(Get<MeshRenderer>("Vehicle/Twin").GetMaterial().color.a, 1);
    // So is the configured colour the faded instance was made from.
    EXPECT_FLOAT_EQ(Get<MeshRenderer>("Vehicle/Block").color.a, 1);
}

TEST_F(HealthTest, AFlameHitBurnsAndARestartTakesTheNewRate) {
    Health& block = Section("Block");
    // Enough health that no burn in this test can kill the block, whose objects are read to the
    // end.
    block.CurrentHealth = 1000;
    // Takes 8 / 2 = 4 at once. That is below the threshold of five for ordinary hits, yet a number
    // is still expected, so this path does not apply the threshold.
    block.SubtractFireHealth(8);
    EXPECT_FLOAT_EQ(block.CurrentHealth, 996) << "half the rate at once";
    EXPECT_EQ(NumbersShown(), 1) << "a flame hit asks for a number whatever its size";
    EXPECT_TRUE(Obj("Vehicle/Block/Fire1").ActiveSelf());
    EXPECT_TRUE(Obj("Vehicle/Block/Fire2").ActiveSelf());
    // The burn's length is drawn between 2 and 5 seconds, and this field holds what is left of it,
    // counting down as frames run.
    EXPECT_GE(block.c_CurrentTime, 2);
    EXPECT_LE(block.c_CurrentTime, 5);

    Seconds(1);  // 8 a second for a second
    // 996 less 8 is 988. The tolerance covers about one frame more or less, since a sixtieth of a
    // second at this rate burns roughly 0.13.
    EXPECT_NEAR(block.CurrentHealth, 988, 0.2f);
    EXPECT_NEAR(NumbersShown(), 1, 0) << "burning frames deal far less than 5 each";

    block.SubtractFireHealth(2);  // restarts the burn with the new rate
    EXPECT_FLOAT_EQ(block.m_DamageRateOvertime, 2);
    // Saved now because the field counts down; the waits below are measured from this drawn
    // length.
    const float burn = block.c_CurrentTime;
    EXPECT_GE(burn, 2);
    EXPECT_LE(burn, 5);
    // Read after the immediate half-rate loss, so the difference below holds burning damage alone.
    const float before = block.CurrentHealth;
    // Stops 0.1 s short of the end, and the following 0.2 s carries the burn 0.1 s past it.
    // Checking both sides pins the moment the fires go out without depending on an exact frame.
    Seconds(burn - 0.1f);
    EXPECT_TRUE(Obj("Vehicle/Block/Fire1").ActiveSelf()) << "still burning";
    EXPECT_NEAR(before - block.CurrentHealth, 2 * (burn - 0.1f), 0.1f);
    Seconds(0.2);
    EXPECT_LE(block.c_CurrentTime, 0);
    EXPECT_FALSE(Obj("Vehicle/Block/Fire1").ActiveSelf()) << "the burn is over";
    EXPECT_FALSE(Obj("Vehicle/Block/Fire2").ActiveSelf());
    const float after = block.CurrentHealth;
    Seconds(1);
    EXPECT_EQ(block.CurrentHealth, after) << "no damage once the burn has ended";

    block.SubtractFireHealth(4);  // a section whose burn has ended burns again
    // One second is within even the shortest burn of 2 s, so the full rate applies throughout and
    // the fires are still lit at the end.
    Seconds(1);
    EXPECT_NEAR(after - block.CurrentHealth, 2 + 4, 0.2f) << "half the rate at once, then the rate for a second";
    EXPECT_TRUE(Obj("Vehicle/Block/Fire1").ActiveSelf());
}

struct CoreCase : testing::NamedCase {
    // True marks the core as the opponent's, so its death is a win for the player.
    bool isAi;
    const char* logged;
    const char* notLogged;
};

class CoreDeath : public HealthTest, public ::testing::WithParamInterface<CoreCase> {};

TEST_P(CoreDeath, TellsTheRefereeWhoWon) {
    Section("Core").c_isAi = GetParam().isAi;
    // Exactly the core's full health. No frame is run afterwards: the outcome is logged within the
    // call, while the core is still present but marked and the refilter is still a pending
    // invocation that can be observed.
    Section("Core").SubtractHealth(100);
    EXPECT_EQ(Logged("A player died"), 1);
    EXPECT_EQ(Logged(GetParam().logged), 1);
    EXPECT_EQ(Logged(GetParam().notLogged), 0);
    EXPECT_TRUE(Obj("Vehicle/Core").IsMarkedForDestroy());
    EXPECT_TRUE(Get<BuildFiltering>("Vehicle").IsInvoking("PrivateFilter")) << "the vehicle is refiltered";
}

INSTANTIATE_TEST_SUITE_P(Cores, CoreDeath,
                         ::testing::Values(CoreCase{{"OpponentsCoreThePlayerWins"}, true, "PLAYER WON", "PLAYER LOST"},
                                           CoreCase{{"PlayersCoreThePlayerLoses"}, false, "PLAYER LOST", "PLAYER WON"}),
                         testing::CaseName);

// KillPlayer is a delayed blow of 100, not an unconditional kill. From 150 the first one leaves
// 50, and the second takes that below zero and ends the fight. The checks at 1.4 s and 1.6 s
// bracket the delay.
TEST_F(HealthTest, ALoneCoreTakesAHundredOneAndAHalfSecondsLater) {
    Health& core = Section("Core");
    core.CurrentHealth = 150;
    core.KillPlayer();
    Seconds(1.4);
    EXPECT_EQ(core.CurrentHealth, 150);
    Seconds(0.2);
    EXPECT_EQ(core.CurrentHealth, 50) << "survives a blow it has more than 100 for";
    EXPECT_EQ(Logged("A player died"), 0);
    core.KillPlayer();
    Seconds(1.6);
    EXPECT_EQ(Logged("A player died"), 1);
}

// The lava's rule, one collider entering at a time.
struct LavaCase : testing::NamedCase {
    const char* tag;
    bool withHealth, core;
    bool destroyed;
    // How many times the player's loss is logged. The level leaves c_isAi unset, so a dying core
    // counts as the player's own.
    int outcomes;
};

// Derives from LevelTest directly because each case boots its own level, edited to suit its
// parameters.
class Lava : public LevelTest, public ::testing::WithParamInterface<LavaCase> {};

TEST_P(Lava, KillsOnlyPlayerTaggedSectionsWithHealth) {
    const LavaCase& c = GetParam();
    Boot(R"({ "format": 1, "scene": "lava", "objects": [
        { "name": "Referee", "components": [ { "type": "GameManager" } ] },
        { "name": "Lava", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "LavaCollision" } ] },
        { "name": "Section", "position": [5, 0, 0], "components": [ { "type": "BoxCollider" } ] } ] })",
         [&](Json& level) {
             // Picks Section by its place in the objects array, so the order of objects in the
             // level text above matters.
             Json& section = level["objects"][2];
             section["tag"] = c.tag;
             // With 5000 health a section outlasts a blow of 100 like KillPlayer's, so the cases
             // that die show that the lava takes far more than that.
             if (c.withHealth)
                 section["components"].push_back({{"type", "Health"}, {"CurrentHealth", 5000}, {"c_isPlayerSection", c.core}});
         });
    // Calls the handler directly, with Section standing 5 units away, so the rule is tested
    // without depending on physics contacts.
    Get<LavaCollision>("Lava").OnTriggerEnter(Get<BoxCollider>("Section"));
    EXPECT_EQ(Obj("Section").IsMarkedForDestroy(), c.destroyed);
    EXPECT_EQ(Logged("PLAYER LOST"), c.outcomes);
}

// The second and third cases differ only in tag, which shows that the tag decides who dies. The
// first two differ only in the core flag, which decides whether the death has an outcome.
INSTANTIATE_TEST_SUITE_P(
    Sections, Lava,
    ::testing::Values(LavaCase{{"ACoreDiesAndEndsTheFight"}, "Player", true, true, true, 1},
                      LavaCase{{"APlayerTaggedNonCoreDiesWithoutAnOutcome"}, "Player", true, false, true, 0},
                      LavaCase{{"ADestroyableSectionIsLeftAlone"}, "Destroyable", true, false, false, 0},
                      LavaCase{{"APlayerTaggedObjectWithoutHealthIsLeftAlone"}, "Player", false, false, false, 0}),
    testing::CaseName);

// Through the physics engine: a core dropped onto a lava volume dies when it enters.
TEST_F(LevelTest, ACoreFallingIntoLavaDies) {
    // The core's underside starts at 2.75 and the lava's top is at 0.5, a drop of 2.25. Under a
    // gravity of about 9.8 that takes close to 0.7 s, so the core is still in the air at 0.3 s and
    // well inside by 1.8 s.
    Boot(R"({ "format": 1, "scene": "lava", "objects": [
        { "name": "Referee", "components": [ { "type": "GameManager" } ] },
        { "name": "Lava", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4] },
                                          { "type": "LavaCollision" } ] },
        { "name": "Core", "tag": "Player", "position": [0, 3, 0],
          "components": [ { "type": "PhysicsBody" }, { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
                          { "type": "Health", "CurrentHealth": 100, "c_isPlayerSection": true, "c_isAi": true } ] } ] })");
    Seconds(0.3);
    EXPECT_NE(S().Find("Core"), nullptr) << "still falling";
    Seconds(1.5);
    EXPECT_EQ(S().Find("Core"), nullptr);
    // This core is flagged as the opponent's, so the same lava death that loses the fight in the
    // cases above wins it here.
    EXPECT_EQ(Logged("PLAYER WON"), 1);
}

}  // namespace
}  // namespace gb::combattest
