// BuildFiltering: the joining distance is strict, the last "Player" child is the core, chains hold
// whatever the child order, one pass drops everything beyond a cut link, cut-loose sections become
// falling bodies without the mounted-weapon tag, and a lone core gets one delayed blow per pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/health.hpp"
#include "platform/physics/physics_body.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/named_case.hpp"
#include "vehicle/build_filtering.hpp"

namespace gb::combattest {
namespace {

// A vehicle root without sections; each test adds its own children.
const char* kFilterLevel = R"({
  "format": 1, "scene": "filter",
  "objects": [
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "Vehicle", "position": [0, 2, 0], "components": [ { "type": "BuildFiltering" } ] },
    { "name": "Parked", "active": false, "components": [ { "type": "BuildFiltering" } ] }
  ] })";

// Add leaves y and z at 0, so the gap between two sections is simply the difference of their x
// values, to be set against the joining distance of 0.7.
struct Section {
    const char* name;
    const char* tag;
    float x;  // along the vehicle, world units from the root
};

class FilterTest : public LevelTest {
public:
    // Running past the first pass before any section exists matters: a pass still pending could
    // fire in the middle of a test and cut parts before the test asks for it.
    void SetUp() override {
        Boot(kFilterLevel);
        Seconds(0.2);  // the first-frame pass over the empty vehicle
    }
    SceneObject& Vehicle() { return Obj("Vehicle"); }
    BuildFiltering& Filter() { return Get<BuildFiltering>("Vehicle"); }
    // The order of the calls becomes the child order, which settles the core when two children are
    // tagged "Player". The returned reference still serves after a section is cut loose, because
    // the object leaves the vehicle but stays in the scene.
    SceneObject& Add(const Section& s) {
        SceneObject& o = S().CreateObject(s.name, &Vehicle());
        o.tag = s.tag;
        o.SetLocalPosition({s.x, 0, 0});
        return o;
    }
    // Holds direct children only. A section that fell and one that was destroyed are both simply
    // missing, so a test that cares which it was has to look in the scene as well.
    std::vector<std::string> Remaining() {
        std::vector<std::string> names;
        for (const SceneObject* c : Vehicle().Children()) names.push_back(c->name);
        return names;
    }
};

TEST_F(FilterTest, TheJoiningDistanceIsCopiedOnceFromTheReferee) {
    EXPECT_FLOAT_EQ(Filter().m_AcceptableDistance, 0.7f);
    GameManager::Instance->c_AcceptableDistanceBetweenSections = 3;
    EXPECT_FLOAT_EQ(Filter().m_AcceptableDistance, 0.7f) << "later changes do not reach it";
}

struct PassCase : testing::NamedCase {
    std::vector<Section> children;  // in child order
    std::vector<std::string> kept;  // in child order
};

class OnePass : public FilterTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(OnePass, KeepsWhatIsJoinedToTheCore) {
    for (const Section& s : GetParam().children) Add(s);
    // PrivateFilter does its work within the call, so the children can be compared at once;
    // FilterBuild would put the same pass off by 0.1 s.
    Filter().PrivateFilter();
    EXPECT_EQ(Remaining(), GetParam().kept);
}

// With "New" at 5 as the core, "A" at 5.5 is 0.5 away and stays, while "Old" at 0 falls in spite
// of its tag. In the cut-link case "B" at 1.2 is too far from the core at 0, and "C" and "D",
// though 0.6 apart in line behind it, have no other way back, so all three go together.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, OnePass,
    ::testing::Values(
        PassCase{{"JustUnderTheDistanceIsJoined"}, {{"Core", "Player", 0}, {"A", "Destroyable", 0.69f}}, {"Core", "A"}},
        PassCase{{"ExactlyTheDistanceIsCut"}, {{"Core", "Player", 0}, {"A", "Destroyable", 0.7f}}, {"Core"}},
        PassCase{{"TheLastPlayerChildIsTheCore"},
                 {{"Old", "Player", 0}, {"A", "Destroyable", 5.5f}, {"New", "Player", 5}},
                 {"A", "New"}},
        PassCase{{"WithoutACoreNothingChanges"},
                 {{"A", "Destroyable", 0}, {"B", "Destroyable", 9}},
                 {"A", "B"}},
        PassCase{{"AChainHoldsInAnyChildOrder"},
                 {{"D", "Destroyable", 2.4f}, {"C", "Destroyable", 1.8f}, {"B", "Destroyable", 1.2f},
                  {"A", "Destroyable", 0.6f}, {"Core", "Player", 0}},
                 {"D", "C", "B", "A", "Core"}},
        PassCase{{"ACutLinkDropsEverythingBeyondInOnePass"},
                 {{"Core", "Player", 0}, {"C", "Destroyable", 1.8f}, {"B", "Destroyable", 1.2f},
                  {"Left", "Destroyable", -0.6f}, {"D", "Destroyable", 2.4f}},
                 {"Core", "Left"}}),
    testing::CaseName);

TEST_F(FilterTest, ACutLooseSectionFallsFreeUntaggedAndTumbling) {
    Add({"Core", "Player", 0});
    SceneObject& weapon = Add({"Weapon", "InBuildWeapon", 3});
    // A weapon held on an object inside the part, as a mace turned to face ahead is.
    SceneObject& inside = S().CreateObject("Mace", &weapon);
    inside.tag = "InBuildWeapon";
    SceneObject& heavy = Add({"Heavy", "Destroyable", -3});
    PhysicsBody& kinematic = heavy.AddComponent<PhysicsBody>();
    kinematic.isKinematic = true;
    kinematic.mass = 7;
    // Read before the pass, since leaving the parent must turn the local offset of 3 into the same
    // world position.
    const Vec3 weaponAt = weapon.Position();
    Filter().PrivateFilter();

    EXPECT_EQ(weapon.Parent(), nullptr) << "a top-level object of the scene";
    EXPECT_EQ(heavy.Parent(), nullptr);
    EXPECT_NEAR(weapon.Position().x, weaponAt.x, 1e-5f) << "keeps its world pose";
    EXPECT_NEAR(weapon.Position().y, weaponAt.y, 1e-5f);
    EXPECT_EQ(weapon.tag, "Untagged");
    EXPECT_EQ(inside.tag, "Untagged") << "the weapon inside the part stops too";
    EXPECT_EQ(heavy.tag, "Destroyable");
    ASSERT_EQ(weapon.GetComponents<PhysicsBody>().size(), 1u) << "a body is added";
    ASSERT_EQ(heavy.GetComponents<PhysicsBody>().size(), 1u) << "the existing body is kept";
    // A body left kinematic would ignore the torque and gravity checked below. The mass of 7 shows
    // that the body is altered in place rather than replaced by a new one.
    EXPECT_FALSE(kinematic.isKinematic);
    EXPECT_EQ(kinematic.mass.Get(), 7);

    Frames(2);  // a physics step applies the torque and gravity
    for (SceneObject* part : {&weapon, &heavy}) {
        SCOPED_TRACE(part->name);
        const PhysicsBody& body = *part->GetComponent<PhysicsBody>();
        EXPECT_GT(body.angularVelocity.Get().x, 0.01f) << "spins about world x";
        EXPECT_NEAR(body.angularVelocity.Get().y, 0, 1e-4f);
        EXPECT_NEAR(body.angularVelocity.Get().z, 0, 1e-4f);
        EXPECT_LT(body.velocity.Get().y, 0) << "falls";
    }
}

TEST_F(FilterTest, ALoneCoreIsKilledOncePerPass) {
    SceneObject& core = Add({"Core", "Player", 0});
    Health& health = core.AddComponent<Health>();
    // Enough to outlast two blows of 100, and it tells the counts apart: one blow would leave 150,
    // two leave 50.
    health.CurrentHealth = 250;
    SceneObject& block = Add({"Block", "Destroyable", 0.5f});

    Filter().PrivateFilter();
    EXPECT_FALSE(health.IsInvoking("ApplyKill")) << "another section is still joined";

    S().Destroy(block);
    Filter().FilterBuild();
    Filter().FilterBuild();  // two destructions close together: two passes, each finds the core alone
    Frames();
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Core"});
    // By now both delayed passes have run and found the core alone, yet its health is untouched: a
    // pass only schedules the blow.
    Seconds(0.1);
    EXPECT_TRUE(health.IsInvoking("ApplyKill"));
    EXPECT_EQ(health.CurrentHealth, 250);
    // About 1.4 s after the FilterBuild calls, still short of the 0.1 s wait plus the 1.5 s delay;
    // the next 0.3 s carries the clock past 1.6 s and both blows land.
    Seconds(1.3);
    EXPECT_EQ(health.CurrentHealth, 250);
    Seconds(0.3);
    EXPECT_EQ(health.CurrentHealth, 50) << "two blows of 100, 1.5 s after each pass";
}

TEST_F(FilterTest, ADestroyedLinkDropsTheRestAFilterPassLater) {
    SceneObject& core = Add({"Core", "Player", 0});
    core.AddComponent<Health>().CurrentHealth = 500;
    SceneObject& link = Add({"Link", "Destroyable", 0.6f});
    Health& linkHealth = link.AddComponent<Health>();
    // Twice 0.6 from the core, so it is held only through the link; once that is gone the gap of
    // 1.2 is too wide.
    Add({"Far", "Destroyable", 1.2f});
    Frames();  // the sections' first frames
    linkHealth.SubtractHealth(50);
    Frames();
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"Core", "Far"})) << "the pass waits 0.1 s";
    Seconds(0.1);
    EXPECT_EQ(Remaining(), std::vector<std::string>{"Core"});
    EXPECT_NE(S().Find("Far"), nullptr) << "cut loose, not destroyed";
}

TEST_F(FilterTest, TheRefereeRefiltersEveryActiveVehicleWhenACoreDies) {
    GameManager::Instance->PlayerDied();
    // No frame has run since the call, so the pass can only be pending here, not done.
    EXPECT_TRUE(Filter().IsInvoking("PrivateFilter"));
    EXPECT_FALSE(Get<BuildFiltering>("Parked").IsInvoking("PrivateFilter")) << "an inactive vehicle is skipped";
}

}  // namespace
}  // namespace gb::combattest
