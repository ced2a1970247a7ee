// The physics components in level data: their fields load, the level runs, and wrong values are
// errors naming the place.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "tests/platform/physics/physics_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test::physics {
namespace {

const std::string kLevelFile = std::string(GB_SOURCE_DIR) + "/tests/platform/physics/physics_level.json";

// Puts each error on a line of its own, for the message of a failed check.
std::string JoinErrors(const LevelLoadResult& result) {
    std::string all;
    for (const auto& e : result.errors) all += e + "\n";
    return all;
}

// Gives null after recording a failure if the level doesn't load, so callers assert on the result
// before using it. With 0 frames the scene is built but not advanced.
std::unique_ptr<Engine> RunLevel(int frames) {
    LevelLoadResult loaded = LoadLevelFile(kLevelFile);
    // An ASSERT macro returns void and can't be used in a function with a result, hence EXPECT
    // followed by an explicit return. The errors are read before the level is moved out below.
    EXPECT_TRUE(loaded.level) << JoinErrors(loaded);
    if (!loaded.level) return nullptr;
    auto engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(loaded.level)), nullptr);
    engine->LoadFirstScene();
    for (int i = 0; i < frames; ++i) engine->RunFrame(1.0f / 60);
    return engine;
}

TEST(PhysicsLevelData, FieldsLoadAsWritten) {
    // No frame has run, so velocities are still those written in the level; gravity, drag or a
    // contact would change them. That is why the comparisons can be exact.
    auto engine = RunLevel(0);
    ASSERT_TRUE(engine);
    Scene& scene = engine->CurrentScene();
    ASSERT_TRUE(PhysicsWorld::Of(scene)) << "every scene the engine builds has physics";

    auto* crate = scene.Find("Crate")->GetComponent<PhysicsBody>();
    EXPECT_EQ(crate->mass, 2.0f);
    EXPECT_EQ(crate->drag, 0.1f);
    EXPECT_EQ(crate->angularDrag, 0.2f);
    EXPECT_TRUE(crate->useGravity);
    EXPECT_FALSE(crate->isKinematic);
    EXPECT_EQ(crate->freezePosition, glm::bvec3(false, false, true));
    EXPECT_EQ(crate->freezeRotation, glm::bvec3(true, true, false));
    EXPECT_EQ(crate->velocity, Vec3(1, 0, 0));
    EXPECT_EQ(crate->angularVelocity, Vec3(0, 0, 0.5f));
    auto* crateBox = scene.Find("Crate")->GetComponent<BoxCollider>();
    EXPECT_EQ(crateBox->center, Vec3(0, 0.25f, 0));
    EXPECT_EQ(crateBox->size, Vec3(1, 1.5f, 1));
    EXPECT_EQ(crateBox->bounciness, 0.2f);
    EXPECT_EQ(crateBox->friction, 0.6f);
    EXPECT_FALSE(crateBox->isTrigger);
    EXPECT_EQ(scene.Find("Ground")->GetComponent<BoxCollider>()->friction, 0.8f);
    EXPECT_EQ(scene.Find("Ball")->GetComponent<SphereCollider>()->radius, 0.4f);
    auto* pill = scene.Find("Pill")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pill->radius, 0.3f);
    EXPECT_EQ(pill->height, 1.6f);
    // The capsule lies along x, so in TheLevelRuns it rests at its radius, 0.3, and not at half
    // its height, 0.8.
    EXPECT_EQ(pill->direction, CapsuleDirection::X);
    EXPECT_TRUE(scene.Find("Lava")->GetComponent<BoxCollider>()->isTrigger);
    // A path with a slash names a child through its parent.
    EXPECT_TRUE(scene.Find("Holder/Weapon")->GetComponent<PhysicsBody>()->isKinematic);
    EXPECT_FALSE(scene.Find("Holder/Shield")->GetComponent<BoxCollider>()->Enabled());
}

TEST(PhysicsLevelData, TheLevelRuns) {
    // 180 frames of 1/60 s.
    auto engine = RunLevel(180);  // 3 s
    ASSERT_TRUE(engine);
    Scene& scene = engine->CurrentScene();
    // Resting height is the ball's radius, 0.4, above a ground whose top is at y = 0. The
    // tolerance leaves room for the solver's small overlap or gap.
    EXPECT_NEAR(scene.Find("Ball")->Position().y, 0.4f, 0.02f) << "fell onto the ground and rests";
    EXPECT_NEAR(scene.Find("Pill")->Position().y, 0.3f, 0.03f);
    SceneObject& crate = *scene.Find("Crate");
    // Compared exactly: the crate's z is frozen, so even a tiny drift would be an error.
    EXPECT_EQ(crate.Position().z, 0.0f) << "frozen";
    EXPECT_GT(crate.Position().x, -4.0f) << "moved along its initial velocity";
    EXPECT_LT(crate.Position().y, 1.0f);
    // The holder drives on as one body; its kinematic weapon rides along, colliding with nothing
    // of its own vehicle.
    SceneObject& holder = *scene.Find("Holder");
    EXPECT_GT(holder.Position().x, 4.5f);
    EXPECT_NEAR(holder.Position().y, 0.5f, 0.02f);
    auto* weapon = scene.Find("Holder/Weapon")->GetComponent<PhysicsBody>();
    // Three ways a collider finds its body: the weapon has its own, the block has none and belongs
    // to the holder's, and the switched-off shield belongs to none.
    EXPECT_EQ(scene.Find("Holder/Weapon")->GetComponent<SphereCollider>()->AttachedBody(), weapon);
    EXPECT_EQ(scene.Find("Holder/Block")->GetComponent<BoxCollider>()->AttachedBody(),
              holder.GetComponent<PhysicsBody>());
    EXPECT_EQ(scene.Find("Holder/Shield")->GetComponent<BoxCollider>()->AttachedBody(), nullptr) << "switched off";
    // The raycast finds the holder from above, by its body.
    auto hit = PhysicsWorld::Of(scene)->Raycast(holder.Position() + Vec3(0, 5, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    // The hit names the object that carries the body, whichever of the vehicle's colliders the ray
    // met.
    EXPECT_EQ(hit->object, &holder);
}

// The first string in each case below fills the base and names the test; the other two fill these
// fields in order.
struct BadField : gb::testing::NamedCase {
    const char* component;  // one component's JSON, on the only object
    const char* error;      // the message expected, after "level.json: "
};

class PhysicsFieldErrors : public ::testing::TestWithParam<BadField> {};

// The component is wrapped in the smallest level around it: one object with one component. So each
// expected path starts with $.objects[0].components[0].
TEST_P(PhysicsFieldErrors, NameTheJsonPath) {
    const std::string text = std::string(R"({"format": 1, "scene": "test", "objects": [ {"name": "A", "components": [)") +
                             GetParam().component + "]}]}";
    // The second argument is the name that leads each message; the text itself is passed in
    // directly.
    const LevelLoadResult result = LoadLevelText(text, "level.json", ".");
    EXPECT_FALSE(result.level);
    // Exactly one error: a bad field must not set off further messages. The assert also guards the
    // access to errors[0] below.
    ASSERT_EQ(result.errors.size(), 1u) << JoinErrors(result);
    EXPECT_EQ(result.errors[0], std::string("level.json: ") + GetParam().error);
}

// The path goes as deep as the fault: a wrong element is named by its index, as in
// freezePosition[1], while an array of the wrong length is named as a whole. An enum may be given
// as text or number, so both forms have a case; 3 is the first number past the range 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsFieldErrors,
    ::testing::Values(
        BadField{"MassAsText", R"({"type": "PhysicsBody", "mass": "heavy"})",
                 R"($.objects[0].components[0].mass: expected a number, got "heavy")"},
        BadField{"KinematicAsNumber", R"({"type": "PhysicsBody", "isKinematic": 1})",
                 "$.objects[0].components[0].isKinematic: expected true or false, got 1"},
        BadField{"FreezeAxisNotBoolean", R"({"type": "PhysicsBody", "freezePosition": [false, 1, true]})",
                 "$.objects[0].components[0].freezePosition[1]: expected true or false, got 1"},
        BadField{"FreezeTwoAxes", R"({"type": "PhysicsBody", "freezeRotation": [true, true]})",
                 "$.objects[0].components[0].freezeRotation: expected three booleans [x, y, z], got an array of 2"},
        BadField{"VelocityShort", R"({"type": "PhysicsBody", "velocity": [1, 2]})",
                 "$.objects[0].components[0].velocity: expected an array of 3 numbers, got an array of 2"},
        BadField{"UnknownField", R"({"type": "PhysicsBody", "gravity": true})",
                 R"($.objects[0].components[0].gravity: PhysicsBody has no field "gravity")"},
        BadField{"SizeAsText", R"({"type": "BoxCollider", "size": "big"})",
                 R"($.objects[0].components[0].size: expected an array of 3 numbers, got "big")"},
        BadField{"TriggerAsText", R"({"type": "SphereCollider", "isTrigger": "yes"})",
                 R"($.objects[0].components[0].isTrigger: expected true or false, got "yes")"},
        BadField{"CapsuleDirection", R"({"type": "CapsuleCollider", "direction": "W"})",
                 R"($.objects[0].components[0].direction: unknown value "W" (expected one of X, Y, Z))"},
        BadField{"CapsuleDirectionNumber", R"({"type": "CapsuleCollider", "direction": 3})",
                 "$.objects[0].components[0].direction: 3 is out of range (0 to 2)"}),
    gb::testing::CaseName);

}  // namespace
}  // namespace gb::test::physics
