// Structural changes in play (a shot made, a collider switched, a body made kinematic, a part
// destroyed) are taken by a pass over the records they touch; changes that reach further take a
// pass over every record. Each case makes one change to a small yard and checks three things:
// the records are what a full pass would make of the scene; the yard then steps exactly as a twin
// whose pass was forced to be a full one (the same Bullet objects, made and removed in the same
// order); and the change did what it should.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/physics/physics_test_support.hpp"

namespace gb::test::physics {
namespace {

// Ground; a vehicle falling onto it (a body on its root, three unit sections in a row, a
// kinematic turret with a body of its own on the middle one); a crate that hears its contacts;
// a static post standing on its own.
struct Yard {
    PhysicsScene s;
    SceneObject* vehicle = nullptr;
    SceneObject* sections[3] = {};
    SceneObject* turret = nullptr;
    SceneObject* crate = nullptr;
    SceneObject* post = nullptr;
    PhysicsBody* vehicleBody = nullptr;
    PhysicsBody* turretBody = nullptr;
    PhysicsBody* crateBody = nullptr;

    Yard() {
        s.Ground();
        vehicle = &s.Object("Vehicle", {0, 1, 0});
        for (int i = 0; i < 3; ++i) {
            sections[i] = &s.Object("Section" + std::to_string(i), {static_cast<float>(i), 1, 0}, vehicle);
            s.Box(*sections[i]);
        }
        vehicleBody = &s.Body(*vehicle, 3);
        turret = &s.Object("Turret", {1, 2, 0}, sections[1]);
        s.Box(*turret, {0.5f, 0.5f, 0.5f});
        turretBody = &s.Body(*turret);
        turretBody->isKinematic = true;
        crate = &s.DynamicBox("Crate", {-3, 0.6f, 0});
        crateBody = crate->GetComponent<PhysicsBody>();
        crate->AddComponent<ContactProbe>();
        post = &s.Object("Post", {4, 1, 0});
        s.Box(*post, {0.3f, 2, 0.3f});
        s.Step(5);
    }

    // A bolt made under the turret and let go at once, flying off towards +x.
    SceneObject& Shoot(float height = 3) {
        SceneObject& bolt = s.Object("Bolt", {1, height, 0}, turret);
        s.Box(bolt, {0.6f, 0.1f, 0.1f});
        auto& body = s.Body(bolt, 0.1f);
        bolt.AddComponent<ContactProbe>();
        bolt.SetParent(nullptr, true);
        body.AddForce({2, 0, 0}, ForceMode::Impulse);
        return bolt;
    }

    // Makes the next pass a full one without changing what is simulated: the post, in the
    // simulation, goes under an empty object at the origin and back (a new parent for something
    // simulated takes a full pass; giving it the parent it has is no change at all).
    void ForceFullPass() {
        SceneObject& holder = s.Object("Holder");
        post->SetParent(&holder, true);
        post->SetParent(nullptr, true);
    }

    // Destroyed at once: the frame's end sweeps what was marked.
    template <class T>
    void Destroy(T& what) {
        s.scene->Destroy(what);
        s.scene->RunEndOfFrame();
    }

    BoxCollider& BoxOf(SceneObject& o) { return *o.GetComponent<BoxCollider>(); }
};

struct PassCase {
    const char* name;
    std::function<void(Yard&)> change;
    bool local;                             // taken by a pass over the touched records
    std::function<void(Yard&)> expect;      // after the steps that follow
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class StructuralChange : public ::testing::TestWithParam<PassCase> {};

TEST_P(StructuralChange, LeavesWhatAFullPassWouldAndStepsTheSame) {
    const PassCase& c = GetParam();
    Yard yard, twin;
    const PhysicsWorld::PassCounts before = yard.s.world->StructurePasses();
    const PhysicsWorld::PassCounts twinBefore = twin.s.world->StructurePasses();
    c.change(yard);
    c.change(twin);
    twin.ForceFullPass();
    EXPECT_EQ(yard.s.world->StructureMismatches(), "");
    EXPECT_EQ(twin.s.world->StructureMismatches(), "");
    const PhysicsWorld::PassCounts after = yard.s.world->StructurePasses();
    EXPECT_EQ(after.local - before.local, c.local ? 1 : 0);
    EXPECT_EQ(after.full - before.full, c.local ? 0 : 1);
    const PhysicsWorld::PassCounts twinAfter = twin.s.world->StructurePasses();
    EXPECT_EQ(twinAfter.full - twinBefore.full, 1) << "the twin's pass is a full one";
    EXPECT_EQ(twinAfter.local - twinBefore.local, 0);
    for (int round = 1; round <= 3; ++round) {
        yard.s.Step(20);
        twin.s.Step(20);
        ExpectSameBullet(*yard.s.world, *twin.s.world, "after " + std::to_string(20 * round) + " steps");
    }
    EXPECT_EQ(yard.s.world->StructureMismatches(), "");
    c.expect(yard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructuralChange,
    ::testing::Values(
        PassCase{"ShotLetGoUnderItsLauncher", [](Yard& y) { y.Shoot(); }, true,
                 [](Yard& y) {
                     SceneObject* bolt = y.s.scene->Find("Bolt");
                     ASSERT_NE(bolt, nullptr);
                     EXPECT_EQ(y.BoxOf(*bolt).AttachedBody(), bolt->GetComponent<PhysicsBody>());
                     EXPECT_GT(bolt->Position().x, 2.0f) << "the bolt flew on its own";
                 }},
        PassCase{"ColliderAddedBelowASection",
                 [](Yard& y) { y.s.Box(y.s.Object("Plate", {2, 1.6f, 0}, y.sections[2]), {1, 0.2f, 1}); }, true,
                 [](Yard& y) {
                     EXPECT_EQ(y.BoxOf(*y.s.scene->Find("Vehicle/Section2/Plate")).AttachedBody(), y.vehicleBody);
                 }},
        PassCase{"ColliderSwitchedOff", [](Yard& y) { y.BoxOf(*y.sections[2]).SetEnabled(false); }, true,
                 [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.sections[2]).AttachedBody(), nullptr); }},
        PassCase{"ColliderSwitchedOffAndOnInOneFrame",
                 [](Yard& y) {
                     y.BoxOf(*y.sections[0]).SetEnabled(false);
                     y.BoxOf(*y.sections[0]).SetEnabled(true);
                 },
                 true, [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.sections[0]).AttachedBody(), y.vehicleBody); }},
        PassCase{"CrateMadeKinematic", [](Yard& y) { y.crateBody->isKinematic = true; }, true,
                 [](Yard& y) {
                     const Vec3 at = y.crate->Position();
                     y.s.Step(20);
                     EXPECT_EQ(y.crate->Position(), at) << "a kinematic body stays where code puts it";
                 }},
        PassCase{"CrateStuck",
                 [](Yard& y) {
                     y.crateBody->isKinematic = true;
                     y.BoxOf(*y.crate).SetEnabled(false);
                 },
                 true, [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.crate).AttachedBody(), nullptr); }},
        PassCase{"CrateDestroyed", [](Yard& y) { y.Destroy(*y.crate); }, true,
                 [](Yard& y) { EXPECT_EQ(y.s.scene->Find("Crate"), nullptr); }},
        PassCase{"TurretBodyDestroyed", [](Yard& y) { y.Destroy(*y.turretBody); }, true,
                 [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.turret).AttachedBody(), y.vehicleBody); }},
        PassCase{"TurretBodySwitchedOff", [](Yard& y) { y.turretBody->SetEnabled(false); }, true,
                 [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.turret).AttachedBody(), y.vehicleBody); }},
        PassCase{"BodyAddedOnASection", [](Yard& y) { y.s.Body(*y.sections[2]); }, true,
                 [](Yard& y) {
                     EXPECT_EQ(y.BoxOf(*y.sections[2]).AttachedBody(), y.sections[2]->GetComponent<PhysicsBody>());
                     EXPECT_EQ(y.BoxOf(*y.sections[0]).AttachedBody(), y.vehicleBody);
                 }},
        PassCase{"BodyAddedAboveColliders", [](Yard& y) { y.s.Body(*y.sections[1]); }, false,
                 [](Yard& y) {
                     PhysicsBody* middle = y.sections[1]->GetComponent<PhysicsBody>();
                     EXPECT_EQ(y.BoxOf(*y.sections[1]).AttachedBody(), middle);
                     EXPECT_EQ(y.BoxOf(*y.turret).AttachedBody(), y.turretBody) << "the turret keeps its own body";
                 }},
        PassCase{"VehicleBodySwitchedOffWithTheTurretInIt", [](Yard& y) { y.vehicleBody->SetEnabled(false); }, false,
                 [](Yard& y) {
                     EXPECT_EQ(y.BoxOf(*y.sections[0]).AttachedBody(), nullptr) << "a static collider now";
                     EXPECT_EQ(y.BoxOf(*y.turret).AttachedBody(), y.turretBody);
                 }},
        PassCase{"ListenerAddedToTheVehicle", [](Yard& y) { y.vehicle->AddComponent<ContactProbe>(); }, true,
                 [](Yard& y) {
                     EXPECT_FALSE(y.vehicle->GetComponent<ContactProbe>()->collisions.empty())
                         << "the vehicle landed on the ground after its listener came";
                 }},
        PassCase{"ListenerRemovedFromTheCrate", [](Yard& y) { y.Destroy(*y.crate->GetComponent<ContactProbe>()); },
                 true, [](Yard& y) { EXPECT_EQ(y.crate->GetComponent<ContactProbe>(), nullptr); }},
        PassCase{"SectionMadeATrigger", [](Yard& y) { y.BoxOf(*y.sections[0]).isTrigger = true; }, true,
                 [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.sections[0]).AttachedBody(), y.vehicleBody); }},
        PassCase{"SectionDeactivatedAndAnotherShotMade",
                 [](Yard& y) {
                     y.sections[0]->SetActive(false);
                     y.Shoot(4);
                 },
                 true, [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.sections[0]).AttachedBody(), nullptr); }},
        PassCase{"ManyShotsAtOnce",
                 [](Yard& y) {
                     for (int i = 0; i < 30; ++i) y.Shoot(3 + 0.3f * static_cast<float>(i));
                 },
                 false, [](Yard& y) { EXPECT_EQ(y.s.world->BulletWorld().getNumCollisionObjects(), 5 + 30); }},
        // The crate had nothing physical below it, so a move of it in code moved its own body
        // alone; a body made below it must be carried by the next move.
        PassCase{"BodyAddedBelowTheCrateThenTheCrateMovedInCode",
                 [](Yard& y) {
                     SceneObject& lid = y.s.Object("Lid", y.crate->Position() + Vec3{0, 1, 0}, y.crate);
                     y.s.Box(lid, {0.5f, 0.5f, 0.5f});
                     y.s.Body(lid).isKinematic = true;
                 },
                 true,
                 [](Yard& y) {
                     y.crate->SetPositionAndRotation({-3, 5, 0}, kIdentityQuat);
                     const auto hit = y.s.world->Raycast({-3, 9, 0}, {0, -1, 0}, 10);
                     ASSERT_TRUE(hit.has_value());
                     EXPECT_EQ(hit->collider->Object().name, "Lid");
                     EXPECT_NEAR(hit->point.y, 6.25f, 1e-3f) << "the lid went up with the crate";
                 }},
        PassCase{"SectionCutLoose", [](Yard& y) { y.sections[2]->SetParent(nullptr, true); }, false,
                 [](Yard& y) { EXPECT_EQ(y.BoxOf(*y.sections[2]).AttachedBody(), nullptr); }}));

// A body switched off above one in the world is out of the simulation; once on again it carries
// the one below when moved in code, as any body with physics below.
TEST(LoneBody, ABodySwitchedOffAboveOneInTheWorldCarriesItOnceOn) {
    PhysicsScene s;
    s.Ground();
    SceneObject& holder = s.Object("Holder", {0, 3, 0});
    PhysicsBody& holderBody = s.Body(holder, 1, false);
    holderBody.SetEnabled(false);
    SceneObject& held = s.Object("Held", {0, 3, 0}, &holder);
    s.Box(held);
    s.Body(held, 1, false).isKinematic = true;
    s.Step(1);
    EXPECT_EQ(s.world->StructureMismatches(), "");

    holderBody.SetEnabled(true);
    s.Step(1);
    EXPECT_EQ(s.world->StructureMismatches(), "");
    holder.SetPositionAndRotation({5, 3, 0}, kIdentityQuat);
    const auto hit = s.world->Raycast({5, 9, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Object().name, "Held");
    EXPECT_NEAR(hit->point.y, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace gb::test::physics
