// PhysicsBody: falling and resting, forces and impulses, kinematic bodies, frozen axes, damping,
// and the fields a body shows in a state dump.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "platform/data/scene_dump.hpp"
#include "tests/platform/physics/physics_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test::physics {
namespace {

TEST(PhysicsBody, FallsUnderGravityAndComesToRestOnTheGround) {
    PhysicsScene s;
    s.Ground();
    SceneObject& box = s.DynamicBox("Box", {0, 3, 0});
    auto& body = *box.GetComponent<PhysicsBody>();

    s.Step();
    // One semi-implicit step: the velocity first, then the position with it.
    EXPECT_NEAR(body.velocity.Get().y, -9.81f * kStep, 1e-5f);
    // With a step of 0.02 s the first drop is 9.81 * 0.0004, about 0.004 m. Moving with the old
    // velocity would leave the box at exactly 3.
    EXPECT_NEAR(box.Position().y, 3 - 9.81f * kStep * kStep, 1e-5f);

    // After 26 steps the drop is 9.81 * 0.0004 * (1 + ... + 26 = 351), about 1.38 m, so the box is
    // near 1.62 and still in the air.
    s.Step(25);
    EXPECT_LT(box.Position().y, 2.0f);  // falling freely

    // The 2.5 m fall takes about 0.7 s. The rest of the time lets the contact settle and the body
    // stay still long enough for Bullet to put it to sleep.
    s.Step(250);  // 5.5 s in all
    EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box.Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.Position().z, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(body.velocity.Get()), 1e-3f);
    ExpectSameRotation(box.Rotation(), kIdentityQuat, 1e-5f);
    EXPECT_TRUE(body.IsSleeping());
}

// One row for each force mode. The masses differ from 1, so a mode that wrongly used or ignored
// the mass would miss its expected velocity.
struct ForceCase : gb::testing::NamedCase {
    ForceMode mode;
    Vec3 amount;
    float mass;
    Vec3 expected;  // velocity after one step, from rest, without gravity
};

class LinearForce : public ::testing::TestWithParam<ForceCase> {};

TEST_P(LinearForce, GivesTheVelocityOfItsMode) {
    const ForceCase& c = GetParam();
    PhysicsScene s;
    auto& body = *s.DynamicBox("Box", {0, 5, 0}, c.mass, false).GetComponent<PhysicsBody>();
    // The box has no gravity and is still at rest after this step, so the velocity checked later
    // comes from the force alone.
    s.Step();
    body.AddForce(c.amount, c.mode);
    EXPECT_EQ(body.velocity, Vec3(0)) << "queued until the step";
    s.Step();
    ExpectNear(body.velocity, c.expected, 1e-5f);
    // Nothing is queued for this step and there is no drag, so the velocity must hold. If the
    // Force row's push were applied again, its 0.1 would grow to 0.2.
    s.Step();
    ExpectNear(body.velocity, c.expected, 1e-5f, "a force lasts one step");
}

// Force and Acceleration scale with the step, giving 10 * 0.02 / 2 = 0.1 and 3 * 0.02 = 0.06. The
// other two act in full at once, whatever the step length.
INSTANTIATE_TEST_SUITE_P(
    Modes, LinearForce,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, {10, 0, 0}, 2, {10 * kStep / 2, 0, 0}},  // F dt / m
                      ForceCase{"Impulse", ForceMode::Impulse, {10, 0, 0}, 2, {5, 0, 0}},         // J / m
                      ForceCase{"Acceleration", ForceMode::Acceleration, {0, 3, 0}, 4, {0, 3 * kStep, 0}},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, {0, 0, -3}, 4, {0, 0, -3}}),
    gb::testing::CaseName);

TEST(PhysicsBody, ForcesOfFramesWithoutAStepAddUp) {
    PhysicsScene s;
    auto& body = *s.DynamicBox("Box", {0, 5, 0}, 1, false).GetComponent<PhysicsBody>();
    body.AddForce({1, 0, 0});
    body.AddForce({1, 0, 0});
    body.AddForce({0, 0, 4}, ForceMode::Impulse);
    s.Step();
    // The two forces of 1 act together for one step on a mass of 1, giving 0.04 along x. The
    // impulse keeps its own mode in the same queue and gives the full 4 along z.
    ExpectNear(body.velocity, {2 * kStep, 0, 4}, 1e-5f);
}

TEST(PhysicsBody, TorqueAndAngularImpulseGiveTheirSpin) {
    // A unit cube of mass 1 has the inertia 1/6 about every axis.
    PhysicsScene s;
    auto& a = *s.DynamicBox("A", {0, 5, 0}, 1, false).GetComponent<PhysicsBody>();
    auto& b = *s.DynamicBox("B", {5, 5, 0}, 1, false).GetComponent<PhysicsBody>();
    s.Step();
    a.AddTorque({0, 0, 1});
    b.AddTorque({0, 2, 0}, ForceMode::Impulse);
    s.Step();
    // Dividing by the inertia 1/6 multiplies by 6: a torque of 1 over 0.02 s gives 0.12 rad/s, and
    // an impulse of 2 gives 12.
    ExpectNear(a.angularVelocity, {0, 0, 6 * kStep}, 1e-4f);
    ExpectNear(b.angularVelocity, {0, 12, 0}, 1e-3f);
}

TEST(PhysicsBody, ASleepingBodyMovesUnderAForce) {
    PhysicsScene s;
    s.Ground();
    SceneObject& box = s.DynamicBox("Box", {0, 0.5f, 0});
    auto& body = *box.GetComponent<PhysicsBody>();
    s.Step(200);
    ASSERT_TRUE(body.IsSleeping());
    body.AddForce({0, 100, 0});
    // The force adds 100 * 0.02 = 2 m/s and gravity takes about 0.2, leaving roughly 1.8. Bullet
    // does not integrate a sleeping body, so the force has to wake it first.
    s.Step();
    EXPECT_GT(body.velocity.Get().y, 1.0f);
    EXPECT_FALSE(body.IsSleeping());
}

TEST(PhysicsBody, SettingTheVelocityMovesTheBody) {
    PhysicsScene s;
    SceneObject& box = s.DynamicBox("Box", {0, 5, 0}, 1, false);
    auto& body = *box.GetComponent<PhysicsBody>();
    body.velocity = {1, 0, 0};
    body.angularVelocity = {0, 0, 2};
    s.Step(50);
    EXPECT_NEAR(box.Position().x, 1.0f, 1e-4f);
    ExpectNear(body.velocity, {1, 0, 0}, 1e-6f);
    ExpectNear(body.angularVelocity, {0, 0, 2}, 1e-5f);
    // 50 steps make one second, so the box turns 2 rad. AngleAxis takes degrees, hence the factor.
    ExpectSameRotation(box.Rotation(), AngleAxis(2 * 57.29578f, {0, 0, 1}), 1e-4f);
}

TEST(PhysicsBody, KinematicBodyIgnoresForcesAndFollowsItsTransform) {
    PhysicsScene s;
    SceneObject& mover = s.DynamicBox("Mover", {0, 2, 0});
    auto& body = *mover.GetComponent<PhysicsBody>();
    body.isKinematic = true;
    s.Step();
    for (int i = 1; i <= 10; ++i) {
        body.AddForce({0, 1000, 0});
        body.AddForce({0, 1000, 0}, ForceMode::Impulse);
        // The target is worked out from i each time instead of being added up, so the exact
        // comparison below meets no accumulated rounding error.
        mover.SetPosition({0.1f * static_cast<float>(i), 2, 0});
        s.Step();
        EXPECT_EQ(mover.Position(), Vec3(0.1f * static_cast<float>(i), 2, 0)) << "step " << i;
    }
    // Bullet derives a kinematic body's motion from its moves.
    EXPECT_NEAR(body.velocity.Get().x, 0.1f / kStep, 1e-3f);
    EXPECT_NEAR(body.velocity.Get().y, 0.0f, 1e-6f);
}

// A kinematic body's motion is Bullet's, read back after every step, whether the body has just
// moved, rests (after a move or for long), or had its velocity written by code while resting.
TEST(PhysicsBody, KinematicBodyShowsTheMotionBulletDerivesAfterEveryStep) {
    PhysicsScene s;
    SceneObject& mover = s.DynamicBox("Mover", {0, 2, 0});
    auto& body = *mover.GetComponent<PhysicsBody>();
    body.isKinematic = true;
    s.Step();
    const btCollisionObjectArray& objects = s.world->BulletWorld().getCollisionObjectArray();
    // With a single object in the world, index 0 must be the mover.
    ASSERT_EQ(objects.size(), 1);
    // The reference is used until the end of the test, so it relies on the world keeping the same
    // Bullet body through every move, turn and velocity write.
    const btRigidBody& rb = *btRigidBody::upcast(objects[0]);
    // Compares exactly, without a tolerance: the fields must hold the very numbers Bullet has, not
    // a separate estimate of the motion.
    auto expectBullets = [&](const char* when) {
        const btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
        EXPECT_EQ(body.velocity, Vec3(v.x(), v.y(), v.z())) << when;
        EXPECT_EQ(body.angularVelocity, Vec3(w.x(), w.y(), w.z())) << when;
    };
    // Checks after every step instead of once at the end, so a value that is stale for a single
    // step is caught.
    auto rest = [&](int steps, const char* when) {
        for (int i = 0; i < steps; ++i) {
            s.Step();
            expectBullets(when);
        }
    };
    rest(4, "resting from the start");
    mover.SetPosition({0.1f, 2, 0});
    s.Step();
    expectBullets("the step of a move");
    EXPECT_NEAR(body.velocity.Get().x, 0.1f / kStep, 1e-3f);
    rest(4, "resting after a move");
    EXPECT_NEAR(body.velocity.Get().x, 0.0f, 1e-6f);
    mover.SetRotation(AngleAxis(10, {0, 1, 0}));
    s.Step();
    expectBullets("the step of a turn");
    // 10 degrees is about 0.175 rad, which over one step of 0.02 s is about 8.7 rad/s.
    EXPECT_GT(body.angularVelocity.Get().y, 1.0f);
    rest(4, "resting after a turn");
    // Nothing moves the body here, so the written values must give way to Bullet's at the next
    // step.
    body.velocity = {3, 0, 0};
    body.angularVelocity = {0, 0, 3};
    rest(3, "resting after a velocity written by code");
    mover.SetPosition({0.2f, 2, 0});
    s.Step();
    mover.SetPosition({0.3f, 2, 0});
    s.Step();
    expectBullets("the second of two moves");
    // Each move covers 0.1 m, so the second step shows 5 m/s. Measuring from where the body stood
    // before both moves would give 10.
    EXPECT_NEAR(body.velocity.Get().x, 0.1f / kStep, 1e-3f);
    rest(3, "resting after two moves");
}

TEST(PhysicsBody, KinematicBodyPushesADynamicOne) {
    PhysicsScene s;
    s.Ground();
    SceneObject& pusher = s.DynamicBox("Pusher", {-2, 0.5f, 0});
    pusher.GetComponent<PhysicsBody>()->isKinematic = true;
    SceneObject& crate = s.DynamicBox("Crate", {0, 0.5f, 0});
    s.Step(10);
    // 100 moves of 0.04 m carry the pusher from -2 to 2 at 2 m/s. Its front face meets the crate
    // after 1 m, around the 25th move, and ends at x = 2.5.
    for (int i = 0; i < 100; ++i) {
        pusher.SetPosition(pusher.Position() + Vec3(0.04f, 0, 0));
        s.Step();
    }
    EXPECT_NEAR(pusher.Position().x, 2.0f, 1e-4f);
    EXPECT_GT(crate.Position().x, 2.5f);  // ahead of the pusher's front face
}

TEST(PhysicsBody, KinematicBodySwitchedToDynamicFalls) {
    PhysicsScene s;
    SceneObject& box = s.DynamicBox("Box", {0, 10, 0});
    auto& body = *box.GetComponent<PhysicsBody>();
    body.isKinematic = true;
    s.Step(50);
    EXPECT_EQ(box.Position().y, 10.0f);
    body.isKinematic = false;
    s.Step(50);  // 1 s of free fall from rest: 4.9 m, less the discrete step's 0.1 m
    // The exact sum is 9.81 * 0.0004 * (1 + ... + 50 = 1275), about 5.003 m. Any speed gathered
    // during the kinematic second would make the fall longer.
    EXPECT_NEAR(box.Position().y, 10 - 0.5f * 9.81f - 0.5f * 9.81f * kStep, 0.01f);
    EXPECT_NEAR(body.velocity.Get().y, -9.81f, 1e-3f);
}

TEST(PhysicsBody, FrozenAxesStayFrozen) {
    // A vehicle in the x-y plane: an L of three boxes at two depths (its principal axes are
    // tilted, so Bullet's torques would leak into x and y), with z position and x/y rotation
    // frozen, hit by a torque and a push about every axis and landing on a slope.
    PhysicsScene s;
    SceneObject& slope = s.Object("Slope", {0, -1, 0});
    s.Box(slope, {20, 1, 20});
    slope.SetRotation(AngleAxis(20, {1, 0.3f, 1}));
    SceneObject& root = s.Object("Vehicle", {0, 3, 0.25f});
    s.Box(root);
    s.Box(s.Object("Right", {1, 3, 0.25f}, &root));
    s.Box(s.Object("Back", {0, 3, 1.25f}, &root));
    // The single body on the root takes in the boxes of both children, so its centre of mass lies
    // away from the root's origin.
    auto& body = s.Body(root, 3);
    body.freezePosition = {false, false, true};
    body.freezeRotation = {true, true, false};
    // These start velocities deliberately include the frozen axes: 5 along z, and 3 and -2 about x
    // and y. The step must remove them.
    body.velocity = {1, 0, 5};
    body.angularVelocity = {3, -2, 1};
    s.Step();
    // The reference is the centre of mass, the point Bullet moves a body by, and it is read after
    // the first step has dealt with the start velocities.
    const float z = body.WorldCenterOfMass().z;
    for (int i = 0; i < 150; ++i) {
        // The hits repeat every tenth step, 15 times in all, so the freeze is tested both in the
        // air and against the slope's contacts.
        if (i % 10 == 0) {
            body.AddTorque({5, 7, -3});
            body.AddTorque({1, -1, 1}, ForceMode::Impulse);
            body.AddForce({0, 0, 30});
        }
        s.Step();
        // Exact equality is intended: even a tiny leak per step would add up to a drift. ASSERT
        // stops at the first step that fails.
        ASSERT_EQ(body.WorldCenterOfMass().z, z) << "step " << i;
        ASSERT_EQ(body.velocity.Get().z, 0.0f);
        ASSERT_EQ(body.angularVelocity.Get().x, 0.0f);
        ASSERT_EQ(body.angularVelocity.Get().y, 0.0f);
    }
    // It turned about z only: the vehicle's own z axis still points along the world's.
    EXPECT_NEAR(glm::dot(root.Forward(), Vec3(0, 0, 1)), 1.0f, 1e-5f);
    EXPECT_LT(root.Position().y, 2.0f);  // it did fall and land
}

TEST(PhysicsBody, DragSlowsTheBodyByOneOverOnePlusDragTimesStep) {
    PhysicsScene s;
    auto& body = *s.DynamicBox("Box", {0, 5, 0}, 1, false).GetComponent<PhysicsBody>();
    body.drag = 2;
    body.angularDrag = 1;
    body.velocity = {10, 0, 0};
    body.angularVelocity = {0, 4, 0};
    s.Step();
    // 10 / 1.04 is about 9.615 and, below, 4 / 1.02 is about 3.922. Because drag divides the
    // velocity, even a large value cannot reverse it.
    EXPECT_NEAR(body.velocity.Get().x, 10 / (1 + 2 * kStep), 1e-4f);
    EXPECT_NEAR(body.angularVelocity.Get().y, 4 / (1 + 1 * kStep), 1e-4f);
}

// The unequal rows tell the average from Bullet's default, the product: 0.6 with 0 gives 0.3 and
// not 0, and 1.0 with 0.2 gives 0.6 and not 0.2.
struct MaterialCase : gb::testing::NamedCase {
    float groundFriction, boxFriction;
    float expected;  // the friction of the pair: the average
};

class Friction : public ::testing::TestWithParam<MaterialCase> {};

// A box sliding on the ground slows by (friction) g.
TEST_P(Friction, IsTheAverageOfBothSides) {
    const MaterialCase& c = GetParam();
    PhysicsScene s;
    s.Ground().GetComponent<BoxCollider>()->friction = c.groundFriction;
    SceneObject& box = s.DynamicBox("Box", {0, 0.5f, 0});
    box.GetComponent<BoxCollider>()->friction = c.boxFriction;
    auto& body = *box.GetComponent<PhysicsBody>();
    // Lets the box settle on the ground before the slide begins.
    s.Step(10);
    body.velocity = {8, 0, 0};
    s.Step(2);  // the slide settles
    const float before = body.velocity.Get().x;
    s.Step(10);
    // The speed lost over 0.2 s gives the deceleration, about 5.9 m/s² for a friction of 0.6. The
    // start at 8 m/s keeps the box sliding throughout; one that stopped early would measure too
    // low.
    EXPECT_NEAR((before - body.velocity.Get().x) / (10 * kStep), c.expected * 9.81f, 0.05f * 9.81f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Friction,
                         ::testing::Values(MaterialCase{"BothDefault", 0.6f, 0.6f, 0.6f},
                                           MaterialCase{"OneWithout", 0.6f, 0.0f, 0.3f},
                                           MaterialCase{"TwoOthers", 1.0f, 0.2f, 0.6f}),
                         gb::testing::CaseName);

TEST(PhysicsBody, BouncinessIsTheAverageOfBothSides) {
    // Dropped from 1.5 m onto the ground: bounciness 1 against 1 comes back up most of the way,
    // 1 against 0 about a quarter (half the speed), 0 against 0 not at all.
    auto bounce = [](float ground, float ball) {
        PhysicsScene s;
        s.Ground().GetComponent<BoxCollider>()->bounciness = ground;
        SceneObject& o = s.Object("Ball", {0, 2, 0});
        o.AddComponent<SphereCollider>().bounciness = ball;
        s.Body(o);
        float highest = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            s.Step();
            const float vy = o.GetComponent<PhysicsBody>()->velocity.Get().y;
            // Heights count only once the ball moves upward, otherwise the drop height of 1.5
            // would be the maximum. A ball that never bounces leaves the result at 0.
            if (vy > 0.1f) landed = true;
            if (landed) highest = std::max(highest, o.Position().y - 0.5f);
        }
        return highest;
    };
    EXPECT_GT(bounce(1, 1), 1.2f);
    // The average bounciness of 0.5 halves the speed, and height goes with its square: 1.5 * 0.25
    // = 0.375 m.
    EXPECT_NEAR(bounce(1, 0), 1.5f * 0.25f, 0.12f);
    EXPECT_LT(bounce(0, 0), 0.05f);
}

TEST(PhysicsBody, ABodyAddedAtRunTimeHasTheDefaultsAndFalls) {
    PhysicsScene s;
    SceneObject& crate = s.Object("Crate", {0, 5, 0});
    s.Box(crate);
    s.Step(5);
    EXPECT_EQ(crate.Position().y, 5.0f) << "a collider without a body is static";
    auto& body = crate.AddComponent<PhysicsBody>();
    EXPECT_EQ(body.mass, 1.0f);
    EXPECT_TRUE(body.useGravity);
    EXPECT_FALSE(body.isKinematic);
    EXPECT_EQ(body.drag, 0.0f);
    EXPECT_EQ(body.angularDrag, 0.0f);
    EXPECT_EQ(body.freezePosition, glm::bvec3(false));
    EXPECT_EQ(body.freezeRotation, glm::bvec3(false));
    s.Step(10);
    // Ten steps give ten full steps of gravity, about 1.96 m/s, so the new body falls from the
    // first step after it is added.
    EXPECT_NEAR(body.velocity.Get().y, -9.81f * 10 * kStep, 1e-4f);
    EXPECT_LT(crate.Position().y, 5.0f);
}

TEST(PhysicsBody, GravityCanBeSwitchedOff) {
    PhysicsScene s;
    SceneObject& box = s.DynamicBox("Box", {0, 5, 0});
    auto& body = *box.GetComponent<PhysicsBody>();
    body.useGravity = false;
    s.Step(20);
    EXPECT_EQ(box.Position().y, 5.0f);
    body.useGravity = true;
    s.Step();
    // Only one step's worth of speed appears, so gravity did not build up over the 20 steps it was
    // off.
    EXPECT_NEAR(body.velocity.Get().y, -9.81f * kStep, 1e-5f);
}

TEST(PhysicsBody, MovingADynamicBodyInCodeTeleportsIt) {
    PhysicsScene s;
    SceneObject& box = s.DynamicBox("Box", {0, 5, 0}, 1, false);
    auto& body = *box.GetComponent<PhysicsBody>();
    body.velocity = {1, 0, 0};
    s.Step();
    box.SetPosition({-10, 2, 3});
    s.Step();
    // The step starts from the written position and adds 1 * 0.02 along x, ending at -9.98. The
    // velocity stays as it was; the jump of about 11 m is not read as motion.
    ExpectNear(box.Position(), {-10 + kStep, 2, 3}, 1e-5f);
    ExpectNear(body.velocity, {1, 0, 0}, 1e-6f);
}

TEST(PhysicsBody, TheDumpShowsTheLiveMotion) {
    PhysicsScene s;
    SceneObject& box = s.DynamicBox("Box", {0, 5, 0});
    auto& body = *box.GetComponent<PhysicsBody>();
    body.angularVelocity = {0, 1, 0};
    s.Step(10);
    const Json dump = DumpObject(box);
    // Points into dump, and stays null if no component of that type is listed, which the ASSERT
    // below catches before it is used.
    const Json* fields = nullptr;
    for (const Json& c : dump["components"])
        if (c["type"] == "PhysicsBody") fields = &c["fields"];
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)["velocity"], FieldCodec<Vec3>::Dump(body.velocity));
    // Checks the number itself as well, since the comparison above would also pass if the dump and
    // the field were both stuck at zero.
    EXPECT_NEAR((*fields)["velocity"][1].get<float>(), -9.81f * 10 * kStep, 1e-4f);
    EXPECT_EQ((*fields)["angularVelocity"], FieldCodec<Vec3>::Dump(body.angularVelocity));
    EXPECT_EQ((*fields)["freezePosition"], Json::array({false, false, false}));
    EXPECT_EQ((*fields)["mass"], 1);
}

}  // namespace
}  // namespace gb::test::physics
