// Contact-begin and trigger-enter callbacks: once per pair that starts touching, to the right
// objects, with the other side named.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/physics/physics_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test::physics {
namespace {

struct DropCase : gb::testing::NamedCase {
    std::function<void(PhysicsScene&, SceneObject&)> addShape;
    int pairs;   // collider pairs that touch the ground at rest
    Vec3 push;   // velocity given on landing: resting or sliding
};

void AddBox(PhysicsScene& s, SceneObject& o) { s.Box(o); }
void AddSphere(PhysicsScene&, SceneObject& o) { o.AddComponent<SphereCollider>().radius = 0.5f; }
void AddCapsule(PhysicsScene&, SceneObject& o) { o.AddComponent<CapsuleCollider>(); }
void AddLyingCapsule(PhysicsScene&, SceneObject& o) {
    auto& c = o.AddComponent<CapsuleCollider>();
    c.direction = CapsuleDirection::X;
    c.height = 3;
}
void AddCompound(PhysicsScene& s, SceneObject& o) {
    for (int i = 0; i < 3; ++i) {
        const Vec3 at = o.Position() + Vec3(static_cast<float>(i), 0, 0);
        SceneObject& section = s.Object("Section" + std::to_string(i), at, &o);
        s.Box(section);
        section.AddComponent<ContactProbe>();
    }
}

class ContactBegin : public ::testing::TestWithParam<DropCase> {};

// A trigger box on an object of its own, with a probe there to hear what enters it.
struct TriggerVolume {
    SceneObject& object;
    BoxCollider& trigger;
    ContactProbe& probe;
};
TriggerVolume MakeTriggerVolume(PhysicsScene& s, const std::string& name, Vec3 at, Vec3 size) {
    SceneObject& object = s.Object(name, at);
    auto& trigger = s.Box(object, size);
    trigger.isTrigger = true;
    return {object, trigger, object.AddComponent<ContactProbe>()};
}

// A ball with a body, dropped from `at`.
SphereCollider& DropBall(PhysicsScene& s, Vec3 at) {
    SceneObject& ball = s.Object("Ball", at);
    auto& sphere = ball.AddComponent<SphereCollider>();
    s.Body(ball);
    return sphere;
}

// Drops the shape onto the ground, lets it rest (or slide), lifts it clear and drops it again.
TEST_P(ContactBegin, FiresOncePerTouchingPairAndAgainAfterSeparating) {
    const DropCase& c = GetParam();
    PhysicsScene s;
    SceneObject& ground = s.Ground();
    auto& groundProbe = ground.AddComponent<ContactProbe>();
    SceneObject& dropped = s.Object("Dropped", {0, 1.2f, 0});
    c.addShape(s, dropped);
    auto& body = s.Body(dropped);
    auto& probe = dropped.AddComponent<ContactProbe>();

    s.Step(12);  // lands
    body.velocity = body.velocity.Get() + c.push;
    s.Step(400);
    EXPECT_EQ(static_cast<int>(groundProbe.collisions.size()), c.pairs);
    EXPECT_EQ(static_cast<int>(probe.collisions.size()), c.pairs);

    dropped.SetPosition(dropped.Position() + Vec3(0, 3, 0));
    body.velocity = {0, 0, 0};
    s.Step(150);
    EXPECT_EQ(static_cast<int>(groundProbe.collisions.size()), 2 * c.pairs);
    EXPECT_EQ(static_cast<int>(probe.collisions.size()), 2 * c.pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ContactBegin,
    ::testing::Values(DropCase{"BoxResting", AddBox, 1, {0, 0, 0}}, DropCase{"BoxSliding", AddBox, 1, {4, 0, 0}},
                      DropCase{"SphereResting", AddSphere, 1, {0, 0, 0}},
                      DropCase{"SphereRolling", AddSphere, 1, {1.5f, 0, 0.8f}},
                      DropCase{"CapsuleStanding", AddCapsule, 1, {0, 0, 0}},
                      DropCase{"CapsuleLying", AddLyingCapsule, 1, {0, 0, 0}},
                      DropCase{"CapsuleRolling", AddLyingCapsule, 1, {0, 0, 1.5f}},
                      DropCase{"CompoundResting", AddCompound, 3, {0, 0, 0}},
                      DropCase{"CompoundSliding", AddCompound, 3, {4, 0, 0}}),
    gb::testing::CaseName);

TEST(ContactBegin, GoesToBothSidesWithTheOtherSideNamed) {
    PhysicsScene s;
    SceneObject& ground = s.Ground();
    auto& groundProbe = ground.AddComponent<ContactProbe>();
    SceneObject& root = s.Object("Vehicle", {0, 0.6f, 0});
    auto& rootProbe = root.AddComponent<ContactProbe>();
    AddCompound(s, root);
    auto& body = s.Body(root, 3);
    s.Step(20);

    ASSERT_EQ(groundProbe.collisions.size(), 3u);
    ASSERT_EQ(rootProbe.collisions.size(), 3u);  // the body's owner hears of each section
    auto* groundBox = ground.GetComponent<BoxCollider>();
    for (int i = 0; i < 3; ++i) {
        SceneObject& section = *root.Child(static_cast<size_t>(i));
        auto* sectionBox = section.GetComponent<BoxCollider>();
        const auto& own = section.GetComponent<ContactProbe>()->collisions;
        ASSERT_EQ(own.size(), 1u) << section.name;
        EXPECT_EQ(own[0].collider.Get(), groundBox);
        EXPECT_EQ(own[0].object.Get(), &ground);  // no body: the collider's own object
        EXPECT_FALSE(own[0].body);
        EXPECT_EQ(own[0].thisCollider.Get(), sectionBox);
        ExpectNear(own[0].normal, {0, 1, 0}, 1e-3f);
        EXPECT_NEAR(own[0].point.y, 0.0f, 0.05f);
        EXPECT_LT(own[0].relativeVelocity.y, 0.0f);  // it was coming down

        // The ground is told of the sections in id order, the object named being the body's.
        const Collision& seen = groundProbe.collisions[static_cast<size_t>(i)];
        EXPECT_EQ(seen.collider.Get(), sectionBox);
        EXPECT_EQ(seen.object.Get(), &root);
        EXPECT_EQ(seen.body.Get(), &body);
        EXPECT_EQ(seen.thisCollider.Get(), groundBox);
        ExpectNear(seen.normal, {0, -1, 0}, 1e-3f);
        EXPECT_EQ(rootProbe.collisions[static_cast<size_t>(i)].thisCollider.Get(), sectionBox);
    }
}

// Pairs with nobody to tell are not tracked; one side listening is enough. A listener that
// arrives while its object touches hears nothing of that touch, as if it had always been there,
// and hears of the next one.
TEST(ContactBegin, AListenerAddedWhileTouchingHearsOfTheNextTouchOnly) {
    PhysicsScene s;
    SceneObject& ground = s.Ground();
    SceneObject& crate = s.Object("Crate", {0, 1.2f, 0});
    s.Box(crate);
    auto& body = s.Body(crate);
    SceneObject& heard = s.Object("Heard", {3, 1.2f, 0});
    s.Box(heard);
    s.Body(heard);
    auto& heardProbe = heard.AddComponent<ContactProbe>();
    s.Step(60);  // both land and rest
    EXPECT_EQ(heardProbe.collisions.size(), 1u) << "the ground has no listener; the crate's own is enough";

    auto& groundProbe = ground.AddComponent<ContactProbe>();
    auto& crateProbe = crate.AddComponent<ContactProbe>();
    body.velocity = {1, 0, 0};  // awake, sliding on: the same touch
    s.Step(30);
    EXPECT_TRUE(crateProbe.collisions.empty());
    EXPECT_TRUE(groundProbe.collisions.empty());

    crate.SetPosition(crate.Position() + Vec3(0, 2, 0));
    s.Step(100);
    ASSERT_EQ(crateProbe.collisions.size(), 1u);
    EXPECT_EQ(crateProbe.collisions[0].object.Get(), &ground);
    EXPECT_EQ(groundProbe.collisions.size(), 1u);
}

TEST(ContactBegin, DoesNotFireAgainWhenTheCompoundChangesUnderAContact) {
    // Bullet rebuilds a compound's manifolds when a child goes; the pairs still touching must not
    // begin again, neither when a neighbour section is switched off nor when a touching section
    // is cut loose with a body of its own.
    PhysicsScene s;
    auto& groundProbe = s.Ground().AddComponent<ContactProbe>();
    SceneObject& root = s.Object("Vehicle", {0, 0.5f, 0});
    AddCompound(s, root);
    s.Body(root, 3);
    s.Step(30);
    ASSERT_EQ(groundProbe.collisions.size(), 3u);
    root.Child(0)->GetComponent<BoxCollider>()->SetEnabled(false);
    s.Step(10);
    EXPECT_EQ(groundProbe.collisions.size(), 3u);
    SceneObject& cut = *root.Child(2);
    cut.SetParent(nullptr);
    cut.AddComponent<PhysicsBody>();
    s.Step(30);
    EXPECT_EQ(groundProbe.collisions.size(), 3u);
    // The cut section now touches its old neighbour, a body of another assembly, for the first
    // time; the ground it had touched all along.
    const auto& heard = cut.GetComponent<ContactProbe>()->collisions;
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].object.Get(), s.scene->Find("Ground"));
    EXPECT_EQ(heard[1].collider.Get(), root.Child(1)->GetComponent<BoxCollider>());
    EXPECT_EQ(heard[1].object.Get(), &root);
    // Switched back on, the first section touches anew.
    root.Child(0)->GetComponent<BoxCollider>()->SetEnabled(true);
    s.Step(5);
    EXPECT_EQ(groundProbe.collisions.size(), 4u);
}

TEST(ContactBegin, NeedsABodyThatIsNotKinematic) {
    PhysicsScene s;
    SceneObject& ground = s.Ground();
    auto& groundProbe = ground.AddComponent<ContactProbe>();
    SceneObject& platform = s.DynamicBox("Platform", {0, 0.4f, 0});  // sunk into the ground
    platform.GetComponent<PhysicsBody>()->isKinematic = true;
    auto& platformProbe = platform.AddComponent<ContactProbe>();
    s.Step(10);
    EXPECT_TRUE(groundProbe.collisions.empty()) << "kinematic against static";

    SceneObject& crate = s.DynamicBox("Crate", {0, 2, 0});
    s.Step(40);
    ASSERT_EQ(platformProbe.collisions.size(), 1u) << "dynamic against kinematic";
    EXPECT_EQ(platformProbe.collisions[0].object.Get(), &crate);
    EXPECT_TRUE(groundProbe.collisions.empty());
}

TEST(ContactBegin, FiresAgainWhenAColliderIsSwitchedBackOn) {
    PhysicsScene s;
    auto& groundProbe = s.Ground().AddComponent<ContactProbe>();
    SceneObject& crate = s.DynamicBox("Crate", {0, 0.5f, 0});
    s.Step(30);
    ASSERT_EQ(groundProbe.collisions.size(), 1u);
    crate.GetComponent<BoxCollider>()->SetEnabled(false);
    crate.GetComponent<PhysicsBody>()->useGravity = false;
    s.Step();
    crate.GetComponent<BoxCollider>()->SetEnabled(true);
    s.Step(5);
    EXPECT_EQ(groundProbe.collisions.size(), 2u);
}

TEST(TriggerEnter, ReportsTheEnteringColliderOnceToBothSides) {
    PhysicsScene s;
    s.Ground();
    auto [volume, trigger, volumeProbe] = MakeTriggerVolume(s, "Lava", {0, 2, 0}, {3, 1, 3});
    auto& sphere = DropBall(s, {0, 5, 0});
    SceneObject& ball = sphere.Object();
    auto& ballProbe = ball.AddComponent<ContactProbe>();

    s.Step(150);
    ASSERT_EQ(volumeProbe.triggers.size(), 1u);
    EXPECT_EQ(volumeProbe.triggers[0].Get(), &sphere);
    ASSERT_EQ(ballProbe.triggers.size(), 1u);
    EXPECT_EQ(ballProbe.triggers[0].Get(), &trigger);
    EXPECT_TRUE(volumeProbe.collisions.empty());
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.02f) << "fell through the trigger onto the ground";
}

// Resizing a collider makes its Bullet object anew between structural passes; the new object
// is still the one heard of, though only the trigger's side listens.
TEST(TriggerEnter, ATriggerResizedInPlayStillHearsWhatEntersIt) {
    PhysicsScene s;
    s.Ground();
    auto [volume, trigger, probe] = MakeTriggerVolume(s, "Lava", {0, 2, 0}, {1, 1, 1});
    auto& sphere = DropBall(s, {1.2f, 12, 0});
    sphere.radius = 0.2f;
    s.Step();
    trigger.size = Vec3{3, 1, 3};
    s.Step(150);
    ASSERT_EQ(probe.triggers.size(), 1u) << "the ball falls through the grown part of the trigger";
    EXPECT_EQ(probe.triggers[0].Get(), &sphere);
}

TEST(TriggerEnter, ATriggerWithoutABodyIgnoresStaticColliders) {
    PhysicsScene s;
    auto [volume, trigger, probe] = MakeTriggerVolume(s, "Volume", {0, 0, 0}, {4, 4, 4});
    SceneObject& wall = s.Object("Wall", {1, 0, 0});
    s.Box(wall);
    s.Step(10);
    EXPECT_TRUE(probe.triggers.empty());
    // A kinematic body entering counts.
    SceneObject& door = s.DynamicBox("Door", {10, 0, 0});
    door.GetComponent<PhysicsBody>()->isKinematic = true;
    s.Step();
    door.SetPosition({0, 0, 0});
    s.Step(3);
    ASSERT_EQ(probe.triggers.size(), 1u);
    EXPECT_EQ(probe.triggers[0].Get(), door.GetComponent<BoxCollider>());
}

TEST(TriggerEnter, ATriggerOnAVehicleTellsTheVehicleAndAddsNoContactOrMass) {
    PhysicsScene s;
    SceneObject& root = s.Object("Vehicle", {0, 3, 0});
    s.Box(root);
    auto& body = s.Body(root, 1, false);
    auto& rootProbe = root.AddComponent<ContactProbe>();
    SceneObject& sensor = s.Object("Sensor", {3, 3, 0}, &root);
    auto& sensorBox = s.Box(sensor, {2, 1, 2});
    sensorBox.isTrigger = true;
    auto& sensorProbe = sensor.AddComponent<ContactProbe>();
    SceneObject& post = s.Object("Post", {5, 3, 0});
    auto& postBox = s.Box(post);
    auto& postProbe = post.AddComponent<ContactProbe>();

    s.Step(5);
    EXPECT_TRUE(rootProbe.triggers.empty());
    ExpectNear(body.WorldCenterOfMass(), root.Position(), 1e-5f, "a trigger adds no mass");

    body.velocity = {2, 0, 0};
    s.Step(30);  // the sensor reaches into the post; the vehicle's own box stays clear of it
    ASSERT_EQ(rootProbe.triggers.size(), 1u);
    EXPECT_EQ(rootProbe.triggers[0].Get(), &postBox);
    ASSERT_EQ(sensorProbe.triggers.size(), 1u);
    ASSERT_EQ(postProbe.triggers.size(), 1u);
    EXPECT_EQ(postProbe.triggers[0].Get(), &sensorBox);
    EXPECT_TRUE(rootProbe.collisions.empty());
    ExpectNear(body.velocity, {2, 0, 0}, 1e-6f);
}

}  // namespace
}  // namespace gb::test::physics
