// The world hears of changes instead of polling for them: each case changes one thing while the
// bodies sleep (when the world looks at nothing unless told) and checks that the change took
// effect. A change the world was not told of would leave the sleeper where it was.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tests/platform/physics/physics_test_support.hpp"

namespace gb::test::physics {
namespace {

// A crate asleep on the ground, a plain object holding a lamp post (a static collider) beside it,
// and a loose static block that a case may hand to the crate.
struct Resting {
    PhysicsScene s;
    SceneObject* ground = nullptr;
    SceneObject* crate = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* block = nullptr;
    PhysicsBody* body = nullptr;
    ContactProbe* probe = nullptr;

    Resting() {
        ground = &s.Ground();
        crate = &s.DynamicBox("Crate", {0, 0.55f, 0});
        body = crate->GetComponent<PhysicsBody>();
        probe = &crate->AddComponent<ContactProbe>();
        holder = &s.Object("Holder", {6, 0, 0});
        SceneObject& post = s.Object("Post", {6, 1, 0}, holder);
        s.Box(post, {0.2f, 2, 0.2f});
        block = &s.Object("Block", {-6, 0.5f, 0});
        s.Box(*block);
        for (int i = 0; i < 600 && !body->IsSleeping(); ++i) s.Step();
    }
    BoxCollider& CrateBox() const { return *crate->GetComponent<BoxCollider>(); }
};

// The crate's rigid body in Bullet (the only dynamic one).
const btRigidBody& CrateInBullet(Resting& r) {
    const btCollisionObjectArray& objects = r.s.world->BulletWorld().getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
        if (const btRigidBody* rb = btRigidBody::upcast(objects[i]); rb && rb->getInvMass() > 0) return *rb;
    throw std::runtime_error("no dynamic body in the world");
}

Vec3 BulletVelocity(Resting& r) {
    const btVector3 v = CrateInBullet(r).getLinearVelocity();
    return {v.x(), v.y(), v.z()};
}

Vec3 BulletGravity(Resting& r) {
    const btVector3 g = CrateInBullet(r).getGravity();
    return {g.x(), g.y(), g.z()};
}

struct ChangeCase {
    const char* name;
    std::function<void(Resting&)> change;     // made while the crate sleeps
    std::function<void(Resting&)> expect;     // after the steps that follow
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeWhileAsleep : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeWhileAsleep, TakesEffect) {
    Resting r;
    ASSERT_TRUE(r.body->IsSleeping()) << "the crate never fell asleep";
    GetParam().change(r);
    r.s.Step(60);
    GetParam().expect(r);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeWhileAsleep,
    ::testing::Values(
        ChangeCase{"TransformWritten",
                   [](Resting& r) { r.crate->SetPosition({3, 2, 0}); },
                   [](Resting& r) { ExpectNear(r.crate->Position(), {3, 0.5f, 0}, 0.05f, "landed where it was put"); }},
        ChangeCase{"ParentOfABodyMoved",
                   [](Resting& r) {
                       // Re-parenting is structural; the move afterwards is a plain transform write.
                       r.crate->SetParent(r.holder);
                       r.s.Step(150);
                       ASSERT_TRUE(r.body->IsSleeping());
                       r.holder->SetPosition(r.holder->Position() + Vec3(0, 0, 4));
                   },
                   [](Resting& r) { EXPECT_NEAR(r.crate->Position().z, 4, 0.05f); }},
        ChangeCase{"StaticColliderMovedAway",
                   [](Resting& r) { r.ground->SetPosition(r.ground->Position() - Vec3(0, 3, 0)); },
                   [](Resting& r) { EXPECT_LT(r.crate->Position().y, -0.5f) << "fell after the ground"; }},
        ChangeCase{"StaticColliderMovedWithItsParent",
                   [](Resting& r) { r.holder->SetPosition({0, 0, 0}); },  // the post into the crate
                   [](Resting& r) { EXPECT_GT(glm::length(r.crate->Position() - Vec3(0, 0.5f, 0)), 0.1f) << "pushed aside"; }},
        ChangeCase{"BodyOwnerScaled",
                   [](Resting& r) { r.crate->SetLocalScale({2, 2, 2}); },
                   [](Resting& r) { EXPECT_NEAR(r.crate->Position().y, 1.0f, 0.05f) << "rests on its scaled half height"; }},
        ChangeCase{"BodyOwnerScaledAndTurnedInOneFrame",
                   [](Resting& r) {
                       r.crate->SetRotation(QuatFromEuler({0, 45, 0}));
                       r.crate->SetLocalScale({2, 2, 2});
                   },
                   [](Resting& r) { EXPECT_NEAR(r.crate->Position().y, 1.0f, 0.05f) << "rests on its scaled half height"; }},
        ChangeCase{"BodyOwnerMovedUnderAScaledParent",
                   [](Resting& r) {
                       r.holder->SetLocalScale({2, 2, 2});
                       r.s.Step();
                       r.crate->SetParent(r.holder, false);  // keeps its local pose: twice the size now
                   },
                   [](Resting& r) { EXPECT_NEAR(r.crate->LossyScale().x, 2.0f, 1e-6f); EXPECT_NEAR(r.crate->Position().y, 1.0f, 0.05f); }},
        ChangeCase{"ColliderResized",
                   [](Resting& r) { r.CrateBox().size = {2, 2, 2}; },
                   [](Resting& r) { EXPECT_NEAR(r.crate->Position().y, 1.0f, 0.05f) << "rests on its new half height"; }},
        ChangeCase{"ColliderCentreMoved",
                   [](Resting& r) { r.CrateBox().center = {0, 0.5f, 0}; },
                   [](Resting& r) { EXPECT_NEAR(r.crate->Position().y, 0.0f, 0.05f) << "the box rests, its object lower"; }},
        ChangeCase{"ColliderDisabled",
                   [](Resting& r) { r.ground->GetComponent<BoxCollider>()->SetEnabled(false); },
                   [](Resting& r) { EXPECT_LT(r.crate->Position().y, -0.5f); }},
        ChangeCase{"ObjectDeactivated",
                   [](Resting& r) { r.ground->SetActive(false); },
                   [](Resting& r) { EXPECT_LT(r.crate->Position().y, -0.5f); }},
        ChangeCase{"ColliderMadeATrigger",
                   [](Resting& r) { r.ground->GetComponent<BoxCollider>()->isTrigger = true; },
                   [](Resting& r) { EXPECT_LT(r.crate->Position().y, -0.5f) << "a trigger holds nothing up"; }},
        ChangeCase{"ReParentedIntoTheBody",
                   [](Resting& r) { r.block->SetParent(r.crate); },
                   [](Resting& r) {
                       EXPECT_EQ(r.block->GetComponent<BoxCollider>()->AttachedBody(), r.body);
                       // The compound's centre of mass lies between the crate and the block.
                       EXPECT_LT(r.body->WorldCenterOfMass().x, -1.0f);
                   }},
        // Every field of a body: the world reads a sleeper's fields only when told of a write.
        ChangeCase{"VelocityWritten",
                   [](Resting& r) { r.body->velocity = {2, 0, 0}; },
                   [](Resting& r) { EXPECT_GT(r.crate->Position().x, 0.2f) << "slid until friction stopped it"; }},
        ChangeCase{"AngularVelocityWritten",
                   [](Resting& r) { r.body->angularVelocity = {0, 6, 0}; },
                   [](Resting& r) {
                       EXPECT_LT(glm::dot(r.crate->Forward(), Vec3(0, 0, 1)), 0.99f) << "turned until friction stopped it";
                   }},
        ChangeCase{"MassWritten",
                   [](Resting& r) { r.body->mass = 4; },
                   [](Resting& r) { EXPECT_NEAR(CrateInBullet(r).getInvMass(), 0.25f, 1e-6f); }},
        ChangeCase{"GravityTurnedOff",
                   [](Resting& r) { r.body->useGravity = false; },
                   [](Resting& r) { ExpectNear(BulletGravity(r), {0, 0, 0}, 1e-6f, "Bullet's gravity"); }},
        ChangeCase{"DragWritten",
                   [](Resting& r) { r.body->drag = 2; },
                   [](Resting& r) { EXPECT_GT(CrateInBullet(r).getLinearDamping(), 0.0f); }},
        ChangeCase{"AngularDragWritten",
                   [](Resting& r) { r.body->angularDrag = 2; },
                   [](Resting& r) { EXPECT_GT(CrateInBullet(r).getAngularDamping(), 0.0f); }},
        ChangeCase{"PositionFrozen",
                   [](Resting& r) { r.body->freezePosition = {true, false, false}; },
                   [](Resting& r) { EXPECT_EQ(CrateInBullet(r).getLinearFactor().x(), 0.0f); }},
        ChangeCase{"RotationFrozen",
                   [](Resting& r) { r.body->freezeRotation = {false, true, false}; },
                   [](Resting& r) { EXPECT_EQ(CrateInBullet(r).getAngularFactor().y(), 0.0f); }},
        ChangeCase{"MadeKinematicAndMoved",
                   [](Resting& r) {
                       r.body->isKinematic = true;
                       r.crate->SetPosition({0, 3, 0});
                   },
                   [](Resting& r) { ExpectNear(r.crate->Position(), {0, 3, 0}, 1e-4f, "held where it was put"); }},
        // A body written and then destroyed before the next step (at the end of the frame of the
        // write) leaves nothing behind for the step to read.
        ChangeCase{"WrittenThenDestroyed",
                   [](Resting& r) {
                       r.body->mass = 3;
                       r.s.scene->Destroy(*r.crate);
                       r.s.scene->RunEndOfFrame();
                   },
                   [](Resting& r) {
                       EXPECT_EQ(r.s.world->BulletWorld().getNumCollisionObjects(), 3) << "the ground, the post and the block";
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

// A sync brings the body's written fields into the simulation, whatever the syncs before it
// saw: fields a sync found unchanged are skipped by the next one only while they stay the same.
struct QueryCase {
    const char* name;
    std::function<void(Resting&)> before;  // before the first sync
    std::function<void(Resting&)> write;   // between the two
    std::function<void(Resting&)> expect;  // after one more sync
};
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class FieldWrittenBetweenSyncs : public ::testing::TestWithParam<QueryCase> {};

TEST_P(FieldWrittenBetweenSyncs, IsSeenByTheNextSync) {
    Resting r;
    ASSERT_TRUE(r.body->IsSleeping()) << "the crate never fell asleep";
    GetParam().before(r);
    r.s.world->SyncTransforms();
    GetParam().write(r);
    r.s.world->SyncTransforms();
    GetParam().expect(r);
}

// A query between the write and the step changes nothing of what the step does with it.
TEST(FieldWrittenBeforeAQuery, ReachesTheStep) {
    Resting r;
    const Vec3 above = r.crate->Position() + Vec3(0, 3, 0);
    r.body->velocity = {2, 0, 0};
    ASSERT_TRUE(r.s.world->Raycast(above, {0, -1, 0}, 10).has_value());
    r.s.Step();
    EXPECT_GT(r.body->velocity.Get().x, 1.5f) << "woken and sliding";
    EXPECT_GT(r.crate->Position().x, above.x + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldWrittenBetweenSyncs,
    ::testing::Values(
        QueryCase{"VelocityOfASleeper",
                  [](Resting& r) { r.s.world->SyncTransforms(); },
                  [](Resting& r) { r.body->velocity = {2, 0, 0}; },
                  [](Resting& r) {
                      EXPECT_FALSE(r.body->IsSleeping()) << "woken by the sync";
                      ExpectNear(BulletVelocity(r), {2, 0, 0}, 1e-5f, "Bullet's velocity");
                  }},
        QueryCase{"MassOfASleeper",
                  [](Resting&) {},
                  [](Resting& r) { r.body->mass = 4; },
                  [](Resting& r) { EXPECT_NEAR(CrateInBullet(r).getInvMass(), 0.25f, 1e-6f); }},
        QueryCase{"VelocityAQueryHadSeenBeforeAStep",
                  [](Resting& r) { r.body->velocity = {2, 0, 0}; },  // the first sync sees it sliding at 2
                  [](Resting& r) {
                      // The step slows it; then code sets the value the first sync saw, no
                      // longer the simulation's.
                      r.s.Step(1);
                      ASSERT_NE(r.body->velocity.Get().x, 2.0f);
                      r.body->velocity = {2, 0, 0};
                  },
                  [](Resting& r) { ExpectNear(BulletVelocity(r), {2, 0, 0}, 1e-5f, "Bullet's velocity"); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ChangeWhileAsleep, ALayerWrittenInCodeIsSeenByTheNextQuery) {
    Resting r;
    const Vec3 above = r.crate->Position() + Vec3(0, 3, 0);
    ASSERT_TRUE(r.s.world->Raycast(above, {0, -1, 0}, 10).has_value());
    EXPECT_EQ(r.s.world->Raycast(above, {0, -1, 0}, 10)->collider, &r.CrateBox());
    r.crate->layer = 2;  // not in the default raycast layers
    const auto hit = r.s.world->Raycast(above, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, r.ground->GetComponent<BoxCollider>()) << "the ray passes the crate";
}

TEST(ChangeWhileAsleep, AQueryRightAfterATransformWriteSeesTheNewPose) {
    Resting r;
    r.crate->SetPosition({0, 0.5f, 5});
    const auto hit = r.s.world->Raycast({0, 3, 5}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &r.CrateBox());
}

// A structural pass re-reads only what it places; what it leaves in place keeps the moves
// reported before it, in the same sync: a sleeping crate moved in the frame a new collider
// arrives, and a section moved within its vehicle, are where they went.
TEST(ChangeWhileAsleep, MovesBeforeAStructuralPassReachTheRecordsItLeavesInPlace) {
    Resting r;
    SceneObject& vehicle = r.s.DynamicBox("Vehicle", {12, 0.5f, 0}, 1, false);
    SceneObject& section = r.s.Object("Section", {13, 0.5f, 0}, &vehicle);
    auto& sectionBox = r.s.Box(section);
    r.s.Step();
    r.crate->SetPosition({0, 0.5f, 5});
    section.SetLocalPosition({0, 0, 3});
    r.s.Box(r.s.Object("Newcomer", {-12, 0.5f, 0}));  // a structural pass at the next sync
    const auto crate = r.s.world->Raycast({0, 3, 5}, {0, -1, 0}, 10);
    ASSERT_TRUE(crate.has_value());
    EXPECT_EQ(crate->collider, &r.CrateBox());
    const auto moved = r.s.world->Raycast({12, 3, 3}, {0, -1, 0}, 10);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->collider, &sectionBox);
    EXPECT_NEAR(moved->point.y, 1, 1e-3f);
}

// The step's sync pushes every body moved in code, whatever order they were moved in, beside
// the bodies whose fields were written; a body switched off and moved too (it keeps its record,
// out of the world) takes no other body's turn.
TEST(ChangeWhileAsleep, TheStepPushesEveryBodyMovedInAnyOrder) {
    PhysicsScene s;
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(&s.DynamicBox("Box" + std::to_string(i), {3.0f * static_cast<float>(i), 5, 0}, 1, false));
    s.Step();
    boxes[1]->GetComponent<PhysicsBody>()->SetEnabled(false);
    s.Step();
    auto target = [](int i) { return Vec3(3.0f * static_cast<float>(i), 8, 2); };
    for (int i = 5; i >= 0; --i)
        if (i != 3) boxes[static_cast<size_t>(i)]->SetPosition(target(i));
    boxes[3]->GetComponent<PhysicsBody>()->velocity = {0, 0, 1};
    s.Step();
    for (int i : {0, 2, 4, 5}) EXPECT_EQ(boxes[static_cast<size_t>(i)]->Position(), target(i)) << "box " << i;
    EXPECT_NEAR(boxes[3]->Position().z, kStep, 1e-6f) << "the velocity written beside the moves";
    EXPECT_EQ(boxes[1]->Position(), target(1)) << "switched off: stays where code put it";
}

TEST(ChangeWhileAsleep, AnObjectMovedBeforeTheWorldExistedIsStillHeardOf) {
    Log log;
    log.SetCapture(true);
    GameTime time;
    Services services;
    services.log = &log;
    services.time = &time;
    Scene scene("late world", services);
    SceneObject& ground = scene.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().size = {40, 1, 40};
    ground.SetPosition({0, -0.5f, 0});  // reported, with no world to hear it
    scene.AddSystem(std::make_unique<PhysicsWorld>(scene));
    PhysicsWorld& world = *PhysicsWorld::Of(scene);
    world.SyncTransforms();
    ground.SetPosition({0, -10.5f, 0});
    const auto hit = world.Raycast({0, 5, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, -10, 1e-3f) << "the ground was hit where it was moved to";
}

// Contact tracking skips sleeping pairs; their touches carry over, and what wakes reports anew.
struct ContactCase {
    const char* name;
    std::function<void(Resting&)> act;
    int crateBegins;   // begins the crate has heard of, its first landing included
    int groundBegins;  // the same for the ground
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class SleepingContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(SleepingContact, BeginsOnlyWhatIsNew) {
    Resting r;
    ASSERT_TRUE(r.body->IsSleeping());
    auto& groundProbe = r.ground->AddComponent<ContactProbe>();
    GetParam().act(r);
    EXPECT_EQ(static_cast<int>(r.probe->collisions.size()), GetParam().crateBegins);
    // The ground's probe came after the crate landed.
    EXPECT_EQ(static_cast<int>(groundProbe.collisions.size()), GetParam().groundBegins);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SleepingContact,
    ::testing::Values(
        ContactCase{"LongSleepDoesNotReBegin", [](Resting& r) { r.s.Step(500); }, 1, 0},
        ContactCase{"WakingInPlaceDoesNotReBegin",
                    [](Resting& r) {
                        r.body->WakeUp();
                        r.s.Step(200);
                    },
                    1, 0},
        ContactCase{"WokenByALandingBoxReportsIt",
                    [](Resting& r) {
                        r.s.DynamicBox("Falling", {0, 2.5f, 0});
                        r.s.Step(100);
                    },
                    2, 0},
        ContactCase{"LiftedWhileAsleepBeginsOnLandingAgain",
                    [](Resting& r) {
                        r.crate->SetPosition({0, 3, 0});
                        r.s.Step(100);
                    },
                    2, 1},
        ContactCase{"PushedWhileAsleepSlidesWithoutReBeginning",
                    [](Resting& r) {
                        r.body->AddForce({300, 0, 0});
                        r.s.Step(100);
                    },
                    1, 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gb::test::physics
