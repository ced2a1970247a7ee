// A body turned through its own SetRotation against a twin whose object is turned the usual way:
// the two worlds step alike, bit for bit, whichever way the world took the turn; the object
// reads its new rotation at once; a query right after the turn meets the body turned; and the
// turn goes without a transform report only for a lone dynamic body in the simulation (an
// object reports its first transform write of a frame only, so a case whose frame wrote one
// before the turn hears that one alone).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/physics/physics_test_support.hpp"

namespace gb::test::physics {
namespace {

// Hears the transform reports the physics world hears.
class ReportCounter final : public SceneSystem {
public:
    void TransformChanged(SceneObject& object) override {
        if (object.name == "Rod") ++reports;
    }
    int reports = 0;
};

// Ground, and a rod (a long thin box along x) in flight above it, with the room each case needs.
struct Range {
    PhysicsScene s;
    ReportCounter* counter = nullptr;
    SceneObject* rod = nullptr;
    PhysicsBody* body = nullptr;

    explicit Range(const std::function<void(Range&)>& setUp) {
        auto heard = std::make_unique<ReportCounter>();
        counter = heard.get();
        s.scene->AddSystem(std::move(heard));
        s.Ground();
        rod = &s.Object("Rod", {0, 3, 0});
        s.Box(*rod, {4, 0.2f, 0.2f});
        body = &s.Body(*rod, 0.5f);
        body->velocity = {2, 1, 0};
        body->angularVelocity = {0, 0, 1};
        setUp(*this);
        s.Step(3);
    }
};

// A quarter turn about y from where the rod is: it then lies along z.
Quat QuarterTurned(const SceneObject& rod) { return glm::angleAxis(1.5707964f, Vec3{0, 1, 0}) * rod.Rotation(); }

struct TurnCase {
    const char* name;
    std::function<void(Range&)> setUp;   // before the first steps
    std::function<void(Range&)> before;  // in the frame of the turn, before it
    std::function<void(Range&)> after;   // in the frame of the turn, after it and the query
    int reports;                         // heard from the start of the frame to the turn, the turn's own included
    bool meetable;                       // the rod is in the simulation with its box when turned
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class BodyTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(BodyTurn, StepsAsTheObjectsOwnTurn) {
    const TurnCase& c = GetParam();
    Range range(c.setUp), twin(c.setUp);
    const int reportsBefore = range.counter->reports;
    c.before(range);
    c.before(twin);
    const Quat turned = QuarterTurned(*range.rod);
    ASSERT_TRUE(turned == QuarterTurned(*twin.rod));
    range.body->SetRotation(turned);
    twin.rod->SetRotation(turned);

    EXPECT_TRUE(range.rod->Rotation() == twin.rod->Rotation()) << "read back at once, as the object's own turn";
    EXPECT_EQ(range.counter->reports - reportsBefore, c.reports);
    if (c.meetable) {
        // Lying along z now: a ray down 1.5 off its centre along z meets it, one along x misses.
        const Vec3 centre = range.rod->Position();
        const auto acrossZ = range.s.world->Raycast(centre + Vec3{0, 5, 1.5f}, {0, -1, 0}, 10);
        ASSERT_TRUE(acrossZ.has_value());
        EXPECT_EQ(acrossZ->collider->Object().name, "Rod");
        const auto acrossX = range.s.world->Raycast(centre + Vec3{1.5f, 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(acrossX.has_value());
        EXPECT_EQ(acrossX->collider->Object().name, "Ground");
    }
    EXPECT_EQ(range.s.world->StructureMismatches(), "");
    // Both worlds brought up to date for a query: the same Bullet objects, placed alike.
    range.s.world->SyncTransforms();
    twin.s.world->SyncTransforms();
    ExpectSameBullet(*range.s.world, *twin.s.world, "before the step");
    c.after(range);
    c.after(twin);
    for (int round = 1; round <= 3; ++round) {
        range.s.Step(10);
        twin.s.Step(10);
        ExpectSameBullet(*range.s.world, *twin.s.world, "after " + std::to_string(10 * round) + " steps");
    }
    EXPECT_EQ(range.s.world->StructureMismatches(), "");
}

// The rod lying on the ground with its box switched off, as an arrow flies before its delay.
void BoxOffOnTheGround(Range& r) {
    r.rod->GetComponent<BoxCollider>()->SetEnabled(false);
    r.rod->SetPosition({0, 0.1f, 0});
    r.body->velocity = {0, 0, 0};
    r.body->angularVelocity = {0.5f, 0.5f, 0};
}
void SwitchBoxOn(Range& r) { r.rod->GetComponent<BoxCollider>()->SetEnabled(true); }
void Nothing(Range&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyTurn,
    ::testing::Values(
        TurnCase{"LoneDynamicBody", Nothing, Nothing, Nothing, 0, true},
        TurnCase{"LoneBodyMovedInCodeThisFrame", Nothing, [](Range& r) { r.rod->SetPosition({1, 4, 0}); }, Nothing, 1,
                 true},
        TurnCase{"LoneBodyAsleep",
                 [](Range& r) {
                     r.rod->SetPosition({0, 0.1f, 0});
                     r.body->velocity = {0, 0, 0};
                     r.body->angularVelocity = {0, 0, 0};
                 },
                 [](Range& r) {
                     r.s.Step(200);
                     ASSERT_TRUE(r.body->IsSleeping());
                 },
                 Nothing, 0, true},
        TurnCase{"BodyUnderATurnedParent",
                 [](Range& r) {
                     SceneObject& holder = r.s.Object("Holder", {0, 3, 0});
                     holder.SetRotation(glm::angleAxis(0.3f, Vec3{0, 0, 1}));
                     r.rod->SetParent(&holder, true);
                 },
                 Nothing, Nothing, 0, true},
        TurnCase{"LoneBodyWithItsBoxOffCentre",
                 [](Range& r) { r.rod->GetComponent<BoxCollider>()->center = {0.5f, 0, 0.3f}; }, Nothing, Nothing, 0,
                 false},
        // A trigger on the rod itself rides on its body: it turns with it.
        TurnCase{"LoneBodyCarryingATrigger",
                 [](Range& r) { r.s.Box(*r.rod, {1, 1, 1}).isTrigger = true; }, Nothing, Nothing, 0, true},
        // Its box grown and the body re-centred on it by a query since the step: the turn works
        // the body's inertia out again, at the pose it is turned to, which a torque then meets.
        TurnCase{"LoneBodyReCentredSinceTheStep", Nothing,
                 [](Range& r) {
                     r.rod->GetComponent<BoxCollider>()->size = Vec3{3.6f, 0.5f, 0.3f};
                     r.s.world->SyncTransforms();
                 },
                 [](Range& r) { r.body->AddTorque({1, 2, 3}, ForceMode::Impulse); }, 0, true},
        // Its box comes on after the turn, as it lands: a pass re-centres the body on its box
        // from its pose in the simulation, turned in one world and not yet in the other, and the
        // landing's impulses take the inertia of the rod as it lies turned in both.
        TurnCase{"BoxSwitchedOnAfterTheTurnAsItLands", BoxOffOnTheGround, Nothing, SwitchBoxOn, 0, false},
        // The turns the world leaves to the object's way.
        TurnCase{"BodyWithAColliderBelow",
                 [](Range& r) { r.s.Box(r.s.Object("Fin", {1.5f, 3.2f, 0}, r.rod), {0.2f, 0.2f, 0.2f}); }, Nothing,
                 Nothing, 1, true},
        TurnCase{"ColliderAddedBelowThisFrame", Nothing,
                 [](Range& r) {
                     SceneObject& fin = r.s.Object("Fin", {0, 0, 0}, r.rod);
                     fin.SetLocalPosition({1.5f, 0.2f, 0});
                     r.s.Box(fin, {0.2f, 0.2f, 0.2f});
                 },
                 Nothing, 1, true},
        TurnCase{"KinematicBody", [](Range& r) { r.body->isKinematic = true; }, Nothing, Nothing, 1, true},
        TurnCase{"BodyMadeKinematicThisFrame", Nothing, [](Range& r) { r.body->isKinematic = true; }, Nothing, 1, true},
        TurnCase{"BoxSwitchedOnThisFrameAsItLands", BoxOffOnTheGround, SwitchBoxOn, Nothing, 1, false},
        TurnCase{"FullPassDue", [](Range& r) { r.s.Box(r.s.Object("Post", {5, 1, 0}), {0.3f, 2, 0.3f}); },
                 [](Range& r) {
                     // A new parent for something in the simulation: the next pass is a full one.
                     r.s.scene->Find("Post")->SetParent(&r.s.Object("Holder"), true);
                 },
                 Nothing, 1, true},
        TurnCase{"BodySwitchedOff", Nothing, [](Range& r) { r.body->SetEnabled(false); }, Nothing, 1, false},
        TurnCase{"BodySwitchedOffThenOnThisFrame", [](Range& r) { r.body->SetEnabled(false); },
                 [](Range& r) { r.body->SetEnabled(true); }, Nothing, 1, true},
        TurnCase{"ScaleWrittenThisFrame", Nothing, [](Range& r) { r.rod->SetLocalScale({1, 2, 1}); }, Nothing, 1, true}));

}  // namespace
}  // namespace gb::test::physics
