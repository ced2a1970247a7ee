// Compound bodies: the colliders under a body move as one, and the compound follows the
// hierarchy at once: detaching, destroying, switching, moving and adding bodies.
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_test_support.hpp"

namespace gb::test::physics {
namespace {

// A vehicle: a root with a body and three sections in a row along x, each a unit box, one unit
// apart unless told otherwise.
struct Vehicle {
    SceneObject* root;
    SceneObject* sections[3];
    PhysicsBody* body;
};

Vehicle MakeVehicle(PhysicsScene& s, Vec3 at, bool gravity = false, float spacing = 1) {
    Vehicle v{};
    v.root = &s.Object("Vehicle", at);
    for (int i = 0; i < 3; ++i) {
        v.sections[i] = &s.Object("Section" + std::to_string(i), at + Vec3(spacing * static_cast<float>(i), 0, 0), v.root);
        s.Box(*v.sections[i]);
    }
    v.body = &s.Body(*v.root, 3, gravity);
    return v;
}

TEST(CompoundBody, AVehicleWithThreeChildBoxesMovesAsOneBody) {
    PhysicsScene s;
    s.Ground();
    Vehicle v = MakeVehicle(s, {0, 2, 0}, true);
    s.Step();
    for (SceneObject* section : v.sections) EXPECT_EQ(section->GetComponent<BoxCollider>()->AttachedBody(), v.body);
    ExpectNear(v.body->WorldCenterOfMass(), {1, 2 - 9.81f * kStep * kStep, 0}, 1e-5f);

    s.Step(100);
    v.body->AddForce({30, 0, 0}, ForceMode::Impulse);
    s.Step(30);
    // It landed flat on its three boxes and slid along x, the sections keeping their places.
    EXPECT_NEAR(v.root->Position().y, 0.5f, 0.02f);
    EXPECT_GT(v.root->Position().x, 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.sections[i]->LocalPosition(), Vec3(static_cast<float>(i), 0, 0));
        ExpectNear(v.sections[i]->Position(), v.root->TransformPoint({static_cast<float>(i), 0, 0}), 1e-6f);
    }
}

TEST(CompoundBody, DetachingASectionKeepsEveryPoseAndMovesTheCentreOfMass) {
    // Sections a little apart, so that the falling one does not rub along its neighbour.
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0}, false, 1.1f);
    v.root->SetRotation(AngleAxis(30, {0.2f, 1, 0}));
    s.Step(3);
    ExpectNear(v.body->WorldCenterOfMass(), v.root->TransformPoint({1.1f, 0, 0}), 1e-5f);
    Vec3 positions[3];
    Quat rotations[3];
    for (int i = 0; i < 3; ++i) positions[i] = v.sections[i]->Position(), rotations[i] = v.sections[i]->Rotation();

    // Cut the last section loose as the game does: to the top level, keeping its world pose,
    // with a body of its own.
    SceneObject& cut = *v.sections[2];
    cut.SetParent(nullptr);
    auto& cutBody = cut.AddComponent<PhysicsBody>();
    s.world->SyncTransforms();
    ExpectNear(v.body->WorldCenterOfMass(), v.root->TransformPoint({0.55f, 0, 0}), 1e-5f);
    ExpectNear(cutBody.WorldCenterOfMass(), positions[2], 1e-5f);
    EXPECT_EQ(cut.GetComponent<BoxCollider>()->AttachedBody(), &cutBody);

    s.Step();
    for (int i = 0; i < 2; ++i) {
        ExpectNear(v.sections[i]->Position(), positions[i], 1e-5f, "section " + std::to_string(i));
        ExpectSameRotation(v.sections[i]->Rotation(), rotations[i], 1e-6f);
    }
    // The cut section falls on its own from where it was.
    ExpectNear(cut.Position(), positions[2] - Vec3(0, 9.81f * kStep * kStep, 0), 1e-5f, "cut section");
    ExpectSameRotation(cut.Rotation(), rotations[2], 1e-6f);
    s.Step(49);
    EXPECT_LT(cut.Position().y, positions[2].y - 4);
    ExpectNear(v.sections[1]->Position(), positions[1], 1e-5f);
}

TEST(CompoundBody, ASectionCutLooseKeepsTheVelocityOfThePointItLeftFrom) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 20, 0});
    v.body->velocity = {2, 0, 0};
    v.body->angularVelocity = {0, 0, 1.5f};
    s.Step(5);
    SceneObject& cut = *v.sections[0];
    const Vec3 expected = v.body->GetPointVelocity(cut.Position());
    const Vec3 spin = v.body->angularVelocity;
    ASSERT_GT(glm::length(expected - v.body->velocity.Get()), 1.0f) << "the point moves unlike the centre";

    cut.SetParent(nullptr);
    auto& cutBody = cut.AddComponent<PhysicsBody>();
    cutBody.AddTorque({25, 0, 0});  // as the game does, to make it tumble
    s.world->SyncTransforms();
    ExpectNear(cutBody.velocity, expected, 1e-4f);
    ExpectNear(cutBody.angularVelocity, spin, 1e-5f);

    s.Step();
    ExpectNear(cutBody.velocity, expected + Vec3(0, -9.81f * kStep, 0), 1e-4f);
    EXPECT_GT(cutBody.angularVelocity.Get().x, 1.0f);  // the torque of the step
    // The rest of the vehicle keeps its own motion.
    ExpectNear(v.body->angularVelocity, spin, 1e-4f);
}

TEST(CompoundBody, AKinematicSectionSwitchedToDynamicFallsWithTheVehicle) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 20, 0});
    auto& sectionBody = s.Body(*v.sections[2]);
    sectionBody.isKinematic = true;
    v.body->velocity = {3, 0, 0};
    s.Step(10);
    EXPECT_EQ(v.sections[2]->GetComponent<BoxCollider>()->AttachedBody(), &sectionBody);
    ExpectNear(v.body->WorldCenterOfMass(), v.root->TransformPoint({0.5f, 0, 0}), 1e-5f);
    ExpectNear(sectionBody.velocity, {3, 0, 0}, 1e-3f);

    v.sections[2]->SetParent(nullptr);
    sectionBody.isKinematic = false;
    const Vec3 before = v.sections[2]->Position();
    s.Step();
    EXPECT_NEAR(v.sections[2]->Position().x, before.x + 3 * kStep, 1e-3f);
    EXPECT_LT(v.sections[2]->Position().y, before.y);
}

TEST(CompoundBody, DestroyingASectionUpdatesTheCompound) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0});
    s.Step();
    s.scene->Destroy(*v.sections[2]);
    s.Step();  // removed at the end of this frame
    EXPECT_FALSE(s.world->Raycast({2, 10, 0}, {0, -1, 0}, 20));
    EXPECT_TRUE(s.world->Raycast({1, 10, 0}, {0, -1, 0}, 20));
    ExpectNear(v.body->WorldCenterOfMass(), v.root->TransformPoint({0.5f, 0, 0}), 1e-5f);
    s.scene->Destroy(*v.root);
    s.Step(2);
    EXPECT_FALSE(s.world->Raycast({0, 10, 0}, {0, -1, 0}, 20));
}

TEST(CompoundBody, SwitchingAColliderOffAndOnUpdatesTheCompound) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0});
    s.Step();
    auto& box = *v.sections[0]->GetComponent<BoxCollider>();
    box.SetEnabled(false);
    EXPECT_FALSE(s.world->Raycast({0, 10, 0}, {0, -1, 0}, 20));
    ExpectNear(v.body->WorldCenterOfMass(), {1.5f, 2, 0}, 1e-5f);
    EXPECT_EQ(box.AttachedBody(), nullptr);
    box.SetEnabled(true);
    ExpectNear(v.body->WorldCenterOfMass(), {1.5f, 2, 0}, 1e-5f, "as of the last update");
    EXPECT_TRUE(s.world->Raycast({0, 10, 0}, {0, -1, 0}, 20));
    ExpectNear(v.body->WorldCenterOfMass(), {1, 2, 0}, 1e-5f);
}

TEST(CompoundBody, DeactivatingASectionTakesItsColliderOut) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0});
    s.Step();
    v.sections[1]->SetActive(false);
    EXPECT_FALSE(s.world->Raycast({1, 10, 0}, {0, -1, 0}, 20));
    ExpectNear(v.body->WorldCenterOfMass(), {1, 2, 0}, 1e-5f);
    v.root->SetActive(false);
    EXPECT_FALSE(s.world->Raycast({0, 10, 0}, {0, -1, 0}, 20));
    s.Step(10);
    EXPECT_EQ(v.root->Position(), Vec3(0, 2, 0));
    v.root->SetActive(true);
    v.sections[1]->SetActive(true);
    EXPECT_TRUE(s.world->Raycast({1, 10, 0}, {0, -1, 0}, 20));
}

TEST(CompoundBody, MovingASectionInCodeMovesItsCollider) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0});
    s.Step();
    v.sections[2]->SetLocalPosition({5, 0, 0});
    const auto hit = s.world->Raycast({5, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, v.sections[2]->GetComponent<BoxCollider>());
    EXPECT_EQ(hit->object, v.root);
    ExpectNear(v.body->WorldCenterOfMass(), {2, 2, 0}, 1e-5f);
    // Growing it too.
    v.sections[2]->GetComponent<BoxCollider>()->size = {1, 1, 9};
    EXPECT_TRUE(s.world->Raycast({5, 10, 4}, {0, -1, 0}, 20));
}

TEST(CompoundBody, ABodyAddedAboveStaticCollidersTakesThemIn) {
    PhysicsScene s;
    SceneObject& root = s.Object("Root", {0, 5, 0});
    s.Box(s.Object("A", {0, 5, 0}, &root));
    s.Box(s.Object("B", {0, 6, 0}, &root));
    s.Step(3);
    EXPECT_EQ(root.Position().y, 5.0f);
    auto& body = root.AddComponent<PhysicsBody>();
    s.Step(10);
    EXPECT_LT(root.Position().y, 5.0f);
    ExpectNear(body.WorldCenterOfMass(), root.Position() + Vec3(0, 0.5f, 0), 1e-5f);
}

TEST(CompoundBody, ANearerBodyOwnsTheCollidersBelowIt) {
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0});
    SceneObject& turret = s.Object("Turret", {1, 3, 0}, v.sections[1]);
    s.Box(turret);
    auto& turretBody = s.Body(turret);
    turretBody.isKinematic = true;
    s.Step();
    EXPECT_EQ(turret.GetComponent<BoxCollider>()->AttachedBody(), &turretBody);
    EXPECT_EQ(v.sections[1]->GetComponent<BoxCollider>()->AttachedBody(), v.body);
    ExpectNear(v.body->WorldCenterOfMass(), {1, 2, 0}, 1e-5f);
    // Without its own body the turret joins the vehicle's compound.
    s.scene->Destroy(turretBody);
    s.Step();
    s.world->SyncTransforms();
    EXPECT_EQ(turret.GetComponent<BoxCollider>()->AttachedBody(), v.body);
    ExpectNear(v.body->WorldCenterOfMass(), {1, 2.25f, 0}, 1e-5f);
}

TEST(CompoundBody, RemovingASupportWakesTheBodyOnIt) {
    PhysicsScene s;
    SceneObject& shelf = s.Object("Shelf", {0, 0, 0});
    auto& shelfBox = s.Box(shelf, {4, 1, 4});
    SceneObject& box = s.DynamicBox("Box", {0, 1, 0});
    auto& body = *box.GetComponent<PhysicsBody>();
    s.Step(200);
    ASSERT_TRUE(body.IsSleeping());
    shelfBox.SetEnabled(false);
    s.Step(25);
    EXPECT_LT(box.Position().y, 0.0f);
}

// A plain object (nothing of physics on it) with a box on the object below it: moving it under the
// vehicle, out from under it, switching it off or destroying it changes the vehicle's compound,
// though only the plain object was touched. The vehicle's three unit boxes centre on x = 1; with
// the fourth at x = 3 they centre on 1.5.
struct PlainHolderCase {
    const char* name;
    bool startsUnderVehicle;
    void (*change)(PhysicsScene& s, Vehicle& v, SceneObject& holder);
    float centreAfter;
};

class PlainHolder : public ::testing::TestWithParam<PlainHolderCase> {};

TEST_P(PlainHolder, TheBoxBelowItFollowsWhatIsDoneToIt) {
    const PlainHolderCase& c = GetParam();
    PhysicsScene s;
    Vehicle v = MakeVehicle(s, {0, 2, 0});
    SceneObject& holder = s.Object("Holder", {3, 2, 0}, c.startsUnderVehicle ? v.root : nullptr);
    s.Box(s.Object("HeldBox", {3, 2, 0}, &holder));
    s.Step();
    ExpectNear(v.body->WorldCenterOfMass(), {c.startsUnderVehicle ? 1.5f : 1.0f, 2, 0}, 1e-5f, "before");

    c.change(s, v, holder);
    s.Step();  // a destroyed object goes at the frame's end
    s.world->SyncTransforms();
    ExpectNear(v.body->WorldCenterOfMass(), {c.centreAfter, 2, 0}, 1e-5f, "after");
}

INSTANTIATE_TEST_SUITE_P(
    CompoundBody, PlainHolder,
    ::testing::Values(
        PlainHolderCase{"MovedUnderTheVehicle", false, [](PhysicsScene&, Vehicle& v, SceneObject& h) { h.SetParent(v.root); }, 1.5f},
        PlainHolderCase{"TakenOutOfTheVehicle", true, [](PhysicsScene&, Vehicle&, SceneObject& h) { h.SetParent(nullptr); }, 1.0f},
        PlainHolderCase{"SwitchedOff", true, [](PhysicsScene&, Vehicle&, SceneObject& h) { h.SetActive(false); }, 1.0f},
        PlainHolderCase{"Destroyed", true, [](PhysicsScene& s, Vehicle&, SceneObject& h) { s.scene->Destroy(h); }, 1.0f}),
    [](const ::testing::TestParamInfo<PlainHolderCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gb::test::physics
