// Raycasts and sphere overlaps: length, layers, triggers and switched-off colliders, and a scene
// changed in code since the last step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/ray_probe.hpp"
#include "platform/physics/sphere_probe.hpp"
#include "tests/platform/physics/physics_test_support.hpp"

namespace gb::test::physics {
namespace {

// A row of targets along +x, each a unit box at x = 2, 4, 6, on the layer given.
class Row : public ::testing::Test {
protected:
    void SetUp() override {
        near_ = &Target("Near", 2, 0);
        middle = &Target("Middle", 4, 8);
        far_ = &Target("Far", 6, 3);
    }
    SceneObject& Target(const char* name, float x, int layer) {
        SceneObject& o = s.Object(name, {x, 0, 0});
        o.layer = layer;
        s.Box(o);
        return o;
    }
    std::optional<RaycastHit> Cast(float length, LayerMask layers = kDefaultRaycastLayers) {
        return s.world->Raycast({0, 0, 0}, {1, 0, 0}, length, layers);
    }
    PhysicsScene s;
    SceneObject* near_ = nullptr;
    SceneObject* middle = nullptr;
    SceneObject* far_ = nullptr;
};

TEST_F(Row, HitsTheFirstColliderWithItsPointAndDistance) {
    const auto hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near_->GetComponent<BoxCollider>());
    EXPECT_EQ(hit->object, near_);
    EXPECT_EQ(hit->body, nullptr);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);
    ExpectNear(hit->point, {1.5f, 0, 0}, 1e-4f);
    ExpectNear(hit->normal, {-1, 0, 0}, 1e-4f);
}

TEST_F(Row, RespectsItsLength) {
    EXPECT_FALSE(Cast(1.49f));
    EXPECT_TRUE(Cast(1.51f));
    EXPECT_FALSE(s.world->Raycast({0, 0, 0}, {1, 0, 0}, 0));
    EXPECT_FALSE(s.world->Raycast({0, 0, 0}, {0, 0, 0}, 10)) << "no direction";
    // The direction need not be unit length; the length is in world units.
    const auto hit = s.world->Raycast({0, 0, 0}, {10, 0, 0}, 1.6f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);
}

TEST_F(Row, RespectsTheLayerMask) {
    near_->layer = 2;  // ignore-raycast, left out by default
    auto hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, middle);
    hit = Cast(100, LayerMask{1u << 2});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near_);
    hit = Cast(100, LayerMask{(1u << 0) | (1u << 2)});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near_);
    hit = Cast(100, LayerMask{~((1u << 2) | (1u << 8))});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, far_);
    EXPECT_FALSE(Cast(100, LayerMask{1u << 5}));
    EXPECT_FALSE(Cast(100, LayerMask{0}));
}

TEST_F(Row, SkipsSwitchedOffCollidersTriggersAndInactiveObjects) {
    near_->GetComponent<BoxCollider>()->SetEnabled(false);
    auto hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, middle);
    middle->GetComponent<BoxCollider>()->isTrigger = true;
    hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, far_);
    far_->SetActive(false);
    EXPECT_FALSE(Cast(100));
    near_->GetComponent<BoxCollider>()->SetEnabled(true);
    hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near_);
}

TEST_F(Row, DoesNotHitAColliderItStartsIn) {
    const auto hit = s.world->Raycast({2, 0, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, middle);
}

TEST_F(Row, SeesObjectsMovedInCodeSinceTheLastStep) {
    s.Step();
    near_->SetPosition({2, 5, 0});
    auto hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, middle);
    near_->SetPosition({1, 0, 0});
    hit = Cast(100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near_);
    EXPECT_NEAR(hit->distance, 0.5f, 1e-4f);
}

// An awake body moved in code is met where it now is by every query before the next step, though
// the step, not the query, brings its bounds in the broadphase up to date. Each case moves a
// falling crate (awake, its own body) far from where it was, then asks at the new place and the
// old one.
struct MovedAwakeCase {
    const char* name;
    // Whether the query finds the crate (its body, or a collider of its own) at `at` (ray: from 2
// units below along +y; sphere: radius 0.6).
    bool (*finds)(PhysicsScene& s, const SceneObject& crate, Vec3 at);
};
void PrintTo(const MovedAwakeCase& c, std::ostream* os) { *os << c.name; }

class MovedAwake : public ::testing::TestWithParam<MovedAwakeCase> {};

TEST_P(MovedAwake, IsMetWhereItNowIs) {
    PhysicsScene s;
    SceneObject& crate = s.DynamicBox("Crate", {0, 20, 0});
    SceneObject& other = s.DynamicBox("Other", {30, 20, 0});  // another awake body, moved too
    s.Step(3);
    const Vec3 from = crate.Position();
    const Vec3 to{10, 20, 5};
    crate.SetPositionAndRotation(to, QuatFromEuler({0, 30, 0}));
    EXPECT_TRUE(GetParam().finds(s, crate, to)) << "at its new place";
    EXPECT_FALSE(GetParam().finds(s, crate, from)) << "at its old place";
    // Moved again before the step, and another body moved into its old place.
    const Vec3 again{-10, 20, -5};
    crate.SetPosition(again);
    other.SetPosition(to);
    EXPECT_TRUE(GetParam().finds(s, crate, again)) << "after a second move";
    EXPECT_FALSE(GetParam().finds(s, crate, to)) << "its last place, taken by another";
    EXPECT_TRUE(GetParam().finds(s, other, to)) << "the other one, moved in";
    // Given a collider 3 units out, its body's shape grows: met there too, before the step.
    s.Box(s.Object("Arm", again + Vec3(3, 0, 0), &crate));
    EXPECT_TRUE(GetParam().finds(s, crate, again + Vec3(3, 0, 0))) << "at the collider it was given";
    // Switched off before the step (its body leaves the world): no query meets it, and the step
    // runs on.
    crate.SetActive(false);
    EXPECT_FALSE(GetParam().finds(s, crate, again)) << "switched off";
    s.Step(2);
    EXPECT_TRUE(GetParam().finds(s, other, other.Position())) << "after the step";
}

bool OfCrate(const RaycastHit& hit, const SceneObject& crate) {
    return hit.object == &crate || &hit.collider->Object() == &crate;
}
bool RayFinds(PhysicsScene& s, const SceneObject& crate, Vec3 at) {
    const auto hit = s.world->Raycast(at - Vec3(0, 2, 0), {0, 1, 0}, 4);
    return hit && OfCrate(*hit, crate);
}
bool RayAllFinds(PhysicsScene& s, const SceneObject& crate, Vec3 at) {
    std::vector<RaycastHit> hits;
    s.world->RaycastAll(at - Vec3(0, 2, 0), {0, 1, 0}, 4, hits);
    return std::any_of(hits.begin(), hits.end(), [&](const RaycastHit& h) { return OfCrate(h, crate); });
}
bool ShortRayFinds(PhysicsScene& s, const SceneObject& crate, Vec3 at) {
    const auto hit = s.world->Raycast(at - Vec3(0, 0.9f, 0), {0, 1, 0}, 1);  // short: found by its bounds
    return hit && OfCrate(*hit, crate);
}
bool SphereFinds(PhysicsScene& s, const SceneObject& crate, Vec3 at) {
    const std::vector<Collider*> found = s.world->OverlapSphere(at, 0.6f);
    return std::any_of(found.begin(), found.end(),
                       [&](const Collider* c) { return &c->Object() == &crate || c->Object().Parent() == &crate; });
}

INSTANTIATE_TEST_SUITE_P(Queries, MovedAwake,
                         ::testing::Values(MovedAwakeCase{"Raycast", RayFinds}, MovedAwakeCase{"RaycastAll", RayAllFinds},
                                           MovedAwakeCase{"ShortRaycast", ShortRayFinds},
                                           MovedAwakeCase{"OverlapSphere", SphereFinds}));

// Every collider along the line, nearest first, by the rules of the closest-hit ray.
TEST_F(Row, RaycastAllGivesEveryColliderOnTheLineNearestFirst) {
    std::vector<RaycastHit> hits{RaycastHit{}};  // what the buffer held before goes
    s.world->RaycastAll({0, 0, 0}, {1, 0, 0}, 100, hits, kAllLayers);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object, near_);
    EXPECT_EQ(hits[1].object, middle);
    EXPECT_EQ(hits[2].object, far_);
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-4f);
    ExpectNear(hits[2].point, {5.5f, 0, 0}, 1e-4f);
    ExpectNear(hits[2].normal, {-1, 0, 0}, 1e-4f);

    // Its length, layers, triggers and the collider it starts in, as Raycast has them.
    s.world->RaycastAll({0, 0, 0}, {1, 0, 0}, 3.6f, hits, kAllLayers);
    EXPECT_EQ(hits.size(), 2u);
    s.world->RaycastAll({0, 0, 0}, {1, 0, 0}, 100, hits, LayerMask{~(1u << 8)});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].object, far_);
    far_->GetComponent<BoxCollider>()->isTrigger = true;
    s.world->RaycastAll({2, 0, 0}, {1, 0, 0}, 100, hits, kAllLayers);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, middle);
    s.world->RaycastAll({0, 0, 0}, {0, 0, 0}, 100, hits, kAllLayers);
    EXPECT_TRUE(hits.empty()) << "no direction";
}

// Shapes other than boxes go through Bullet's own test: alone and as a child of a body's
// compound, which names the child collider.
struct ShapeCase {
    const char* name;
    bool inBody;
    bool capsule;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
class RayMeetsShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RayMeetsShape, AtItsSurface) {
    PhysicsScene s;
    SceneObject& root = s.Object("Root", {0, 0, 0});
    SceneObject& part = s.Object("Part", {3, 0, 0}, GetParam().inBody ? &root : nullptr);
    Collider* collider = nullptr;
    if (GetParam().capsule) {
        auto& capsule = part.AddComponent<CapsuleCollider>();
        capsule.radius = 0.5f;
        capsule.height = 3;
        collider = &capsule;
    } else {
        auto& sphere = part.AddComponent<SphereCollider>();
        sphere.radius = 0.5f;
        collider = &sphere;
    }
    s.Box(s.Object("Other", {0, 0, 3}, GetParam().inBody ? &root : nullptr));
    if (GetParam().inBody) s.Body(root, 1, false);
    s.Step();
    const auto hit = s.world->Raycast({0, 0, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, collider);
    EXPECT_NEAR(hit->distance, 2.5f, 0.02f);
    ExpectNear(hit->normal, {-1, 0, 0}, 0.05f);
    std::vector<RaycastHit> hits;
    s.world->RaycastAll({0, 0, 0}, {1, 0, 0}, 10, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, collider);
    EXPECT_FALSE(s.world->Raycast({3, 0, 0}, {1, 0, 0}, 10)) << "from inside";
    // A short ray finds what it meets by its bounds.
    const auto near = s.world->Raycast({1, 0, 0}, {1, 0, 0}, 1.6f);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->collider, collider);
    EXPECT_NEAR(near->distance, 1.5f, 0.02f);
    EXPECT_FALSE(s.world->Raycast({1, 0, 0}, {1, 0, 0}, 1.4f));
}

INSTANTIATE_TEST_SUITE_P(Shapes, RayMeetsShape,
                         ::testing::Values(ShapeCase{"SphereAlone", false, false}, ShapeCase{"SphereInABody", true, false},
                                           ShapeCase{"CapsuleAlone", false, true}, ShapeCase{"CapsuleInABody", true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// How far a point (in the box's frame) lies outside the box; negative inside.
btScalar OutsideBy(const btVector3& local, const btVector3& half) {
    btScalar outside = -BT_LARGE_FLOAT;
    for (int axis = 0; axis < 3; ++axis) outside = std::max(outside, btFabs(local[axis]) - half[axis]);
    return outside;
}

// The ray meets boxes in closed form; Bullet's own ray test, an iterative convex cast that stops
// a centimetre or so short of the surface, is the reference. Boxes turned every way and rays
// from all around, each starting outside its box: the same boxes hit, the probe's point on the
// surface with the face's normal, Bullet's a little before it. Rays that pass within Bullet's
// tolerance of an edge (a hit for the box grown by it, a miss for the box shrunk by it) may go
// either way, and are left out.
TEST(RayProbe, MeetsATurnedBoxWhereBulletsRayTestDoes) {
    constexpr btScalar kBulletsTolerance = 0.03f;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape shape(btVector3(1, 1, 1));
    btCollisionObject box;
    box.setCollisionShape(&shape);
    world.addCollisionObject(&box);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.05f, 2);
    int compared = 0, hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const btVector3 half(size(random), size(random), size(random));
        shape.setImplicitShapeDimensions(half - btVector3(shape.getMargin(), shape.getMargin(), shape.getMargin()));
        btQuaternion turn(unit(random), unit(random), unit(random), unit(random) + 1.5f);
        turn.normalize();
        const btTransform pose(turn, btVector3(unit(random), unit(random), unit(random)) * 3);
        box.setWorldTransform(pose);
        world.updateSingleAabb(&box);
        const btVector3 from = pose * (btVector3(unit(random), unit(random), unit(random)).normalized() * 4 * half.length());
        const btVector3 to = pose * (btVector3(unit(random), unit(random), unit(random)) * half * 1.5f);
        const btVector3 tolerance(kBulletsTolerance, kBulletsTolerance, kBulletsTolerance);
        btScalar f = 0;
        btVector3 n;
        const bool hitGrown = physics_detail::RayProbe::EnterBox(from, to, pose, half + tolerance, 1, f, n);
        const bool hitShrunk = physics_detail::RayProbe::EnterBox(from, to, pose, half - tolerance, 1, f, n);
        if (hitGrown != hitShrunk) continue;
        btScalar fraction = 0;
        btVector3 normal;
        const bool probeHit = physics_detail::RayProbe::EnterBox(from, to, pose, half, 1, fraction, normal);
        btCollisionWorld::ClosestRayResultCallback bullet(from, to);
        world.rayTest(from, to, bullet);
        ++compared;
        ASSERT_EQ(probeHit, bullet.hasHit()) << "case " << i;
        if (!probeHit) continue;
        ++hits;
        // The probe's point on the surface; Bullet's a little before it, within its tolerance.
        EXPECT_NEAR(OutsideBy(pose.invXform(from.lerp(to, fraction)), half), 0, 1e-4f) << "case " << i;
        EXPECT_GE(fraction + 1e-4f, bullet.m_closestHitFraction) << "case " << i;
        EXPECT_LE(OutsideBy(pose.invXform(from.lerp(to, bullet.m_closestHitFraction)), half), kBulletsTolerance)
            << "case " << i;
        // The face's outward normal, at the point.
        const btVector3 local = pose.invXform(from.lerp(to, fraction)), faceNormal = pose.getBasis().transpose() * normal;
        const int axis = faceNormal.closestAxis();
        EXPECT_NEAR(btFabs(faceNormal[axis]), 1, 1e-4f) << "case " << i;
        EXPECT_NEAR(local[axis] * faceNormal[axis], half[axis], 1e-4f) << "case " << i;
    }
    world.removeCollisionObject(&box);
    EXPECT_GT(compared, 1500);
    EXPECT_GT(hits, 500) << "the rays aim at the box, most should meet it";
}

// A body's boxes are met in the compound's frame, found through its bounds tree, by the bounds of
// a short ray or by a long ray's walk. The reference is a search over every box at its world pose,
// with the same slab test: a turned vehicle of turned boxes, rays from all around through a point
// inside one of them, of both lengths, meet the same box first at the same point and normal.
TEST(RayProbe, MeetsTheNearestBoxOfATurnedBodyAsASearchOverItsBoxesDoes) {
    PhysicsScene s;
    SceneObject& root = s.Object("Vehicle", {1, 2, -1});
    root.SetRotation(QuatFromEuler({20, 35, -10}));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.2f, 1.2f);
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 12; ++i) {
        SceneObject& part = s.Object("Part", {}, &root);
        part.SetLocalPosition({unit(random) * 2, unit(random), unit(random) * 2});
        part.SetLocalRotation(QuatFromEuler({unit(random) * 90, unit(random) * 90, unit(random) * 90}));
        boxes.push_back(&s.Box(part, {size(random), size(random), size(random)}, {unit(random) * 0.2f, 0, 0}));
    }
    s.Body(root, 1, false);
    s.Step();
    // The nearest box the ray enters, each box on its own at its world pose.
    auto nearest = [&](const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal) {
        const BoxCollider* found = nullptr;
        fraction = 1;
        for (const BoxCollider* box : boxes) {
            const SceneObject& o = box->Object();
            const btTransform pose(physics_detail::ToBt(o.Rotation()), physics_detail::ToBt(o.TransformPoint(box->center.Get())));
            btScalar f = 0;
            btVector3 n;
            if (physics_detail::RayProbe::EnterBox(from, to, pose, physics_detail::ToBt(box->size.Get() * 0.5f), fraction, f, n)) {
                found = box;
                fraction = f;
                normal = n;
            }
        }
        return found;
    };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const BoxCollider& target = *boxes[static_cast<size_t>(i) % boxes.size()];
        const Vec3 through = target.Object().TransformPoint(target.center.Get() + Vec3{unit(random), unit(random), unit(random)} *
                                                                                target.size.Get() * 0.3f);
        const Vec3 direction = glm::normalize(Vec3{unit(random), unit(random), unit(random)});
        const Vec3 from = through - direction * 1.2f;
        for (const float length : {1.5f, 8.0f}) {
            btScalar fraction = 0;
            btVector3 normal(0, 0, 0);
            const BoxCollider* expected =
                nearest(physics_detail::ToBt(from), physics_detail::ToBt(from + direction * length), fraction, normal);
            const auto hit = s.world->Raycast(from, direction, length);
            ASSERT_EQ(hit.has_value(), expected != nullptr) << "ray " << i << " of " << length << " m";
            if (!hit) continue;
            ++hits;
            EXPECT_EQ(hit->collider, expected) << "ray " << i << " of " << length << " m";
            EXPECT_NEAR(hit->distance, fraction * length, 1e-3f) << "ray " << i << " of " << length << " m";
            ExpectNear(hit->normal, {normal.x(), normal.y(), normal.z()}, 1e-3f, "normal");
        }
    }
    EXPECT_GT(hits, 400) << "most rays start outside every box and pass through one";
}

TEST(Raycast, ReportsTheBodysObjectAndTheChildCollider) {
    // A vehicle whose front section is on the ignored layer: the ray passes it and hits the
    // section behind, inside the same compound.
    PhysicsScene s;
    SceneObject& root = s.Object("Vehicle", {0, 0, 0});
    SceneObject& front = s.Object("Front", {2, 0, 0}, &root);
    front.layer = 2;
    s.Box(front);
    SceneObject& back = s.Object("Back", {3, 0, 0}, &root);
    auto& backBox = s.Box(back);
    auto& body = s.Body(root, 1, false);
    SceneObject& teleported = s.DynamicBox("Teleported", {0, 50, 0}, 1, false);
    s.Step();

    auto hit = s.world->Raycast({0, 0, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &backBox);
    EXPECT_EQ(hit->object, &root);
    EXPECT_EQ(hit->body, &body);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);

    // A sleeping or resting body moved in code is found where it now is.
    teleported.SetPosition({1, 0, 0});
    hit = s.world->Raycast({0, 0, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &teleported);
    EXPECT_NEAR(hit->distance, 0.5f, 1e-4f);
}

TEST(OverlapSphere, FindsExactlyTheCollidersInsideInAStableOrder) {
    PhysicsScene s;
    SceneObject& a = s.Object("A", {0, 0, 0});
    auto& a1 = s.Box(a);
    auto& a2 = s.Box(a, {1, 1, 1}, {0, 5, 0});  // far above: outside
    auto& a3 = a.AddComponent<SphereCollider>();
    SceneObject& root = s.Object("Vehicle", {0, 0, 3});
    SceneObject& section = s.Object("Section", {0, 0, 1.6f}, &root);
    auto& sectionBox = s.Box(section);
    s.Body(root, 1, false);
    SceneObject& trigger = s.Object("Trigger", {-1.4f, 0, 0});
    auto& triggerBox = s.Box(trigger);
    triggerBox.isTrigger = true;
    SceneObject& gap = s.Object("Gap", {1.51f, 0, 0});  // 0.01 clear of the sphere
    s.Box(gap);
    SceneObject& touching = s.Object("Touching", {0, 1.49f, 0});  // 0.01 into it
    auto& touchingBox = s.Box(touching);
    SceneObject& off = s.Object("Off", {0, 0, -1});
    s.Box(off).SetEnabled(false);
    SceneObject& masked = s.Object("Masked", {0, -1, 0});
    masked.layer = 9;
    auto& maskedBox = s.Box(masked);

    // A sphere of radius 1 at the origin; the section's box starts at z = 1.1.
    std::vector<Collider*> found = s.world->OverlapSphere({0, 0, 0}, 1);
    const std::vector<Collider*> expected{&a1, &a3, &triggerBox, &touchingBox, &maskedBox};
    EXPECT_EQ(found, expected) << "not the box far above, the gap, the switched-off one, the section";
    (void)a2;

    found = s.world->OverlapSphere({0, 0, 0}, 1, LayerMask{~(1u << 9)});
    EXPECT_EQ(found, (std::vector<Collider*>{&a1, &a3, &triggerBox, &touchingBox}));

    section.SetLocalPosition({0, 0, -2.4f});  // now reaching to z = 0.1
    found = s.world->OverlapSphere({0, 0, 0}, 1, LayerMask{1u << 0});
    EXPECT_EQ(found, (std::vector<Collider*>{&a1, &a3, &sectionBox, &triggerBox, &touchingBox}));
}

// The sphere meets boxes, spheres and capsules in closed form; Bullet's contact test is the
// reference. Shapes turned every way and spheres all around them: touching or not as Bullet has
// it, but for spheres within a millimetre of touching, which may go either way.
TEST(SphereProbe, TouchesTheShapesBulletsContactTestTouches) {
    struct Touching final : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            touching = touching || point.getDistance() <= 0;
            return 0;
        }
        bool touching = false;
    };
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.05f, 1.5f);
    int compared = 0, touches = 0;
    for (int i = 0; i < 3000; ++i) {
        std::unique_ptr<btCollisionShape> shape;
        switch (i % 3) {
            case 0: shape = std::make_unique<btBoxShape>(btVector3(size(random), size(random), size(random))); break;
            case 1: shape = std::make_unique<btSphereShape>(size(random)); break;
            default: shape = std::make_unique<btCapsuleShape>(size(random), 2 * size(random)); break;
        }
        btQuaternion turn(unit(random), unit(random), unit(random), unit(random) + 1.5f);
        turn.normalize();
        const btTransform pose(turn, btVector3(unit(random), unit(random), unit(random)));
        const btVector3 center = btVector3(unit(random), unit(random), unit(random)) * 2.5f;
        const btScalar radius = size(random);
        if (physics_detail::SphereProbe::Touches(*shape, pose, center, radius + 1e-3f) !=
            physics_detail::SphereProbe::Touches(*shape, pose, center, radius - 1e-3f))
            continue;
        btCollisionObject object, probe;
        object.setCollisionShape(shape.get());
        object.setWorldTransform(pose);
        btSphereShape sphere(radius);
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
        Touching bullet;
        world.contactPairTest(&probe, &object, bullet);
        ++compared;
        const bool touched = physics_detail::SphereProbe::Touches(*shape, pose, center, radius);
        touches += touched ? 1 : 0;
        EXPECT_EQ(touched, bullet.touching) << "case " << i << " (shape " << i % 3 << ")";
    }
    EXPECT_GT(compared, 2800);
    EXPECT_GT(touches, 500);
    EXPECT_LT(touches, compared - 500);
}

// The buffer form reuses the caller's vector: what it held before is gone, and a query that finds
// nothing leaves it empty.
TEST(OverlapSphere, TheBufferFormReplacesWhatTheBufferHeld) {
    PhysicsScene s;
    SceneObject& a = s.Object("A", {0, 0, 0});
    auto& box = s.Box(a);
    SceneObject& b = s.Object("B", {5, 0, 0});
    auto& far = s.Box(b);

    std::vector<Collider*> buffer{&far, &far};
    s.world->OverlapSphere({0, 0, 0}, 1, buffer);
    EXPECT_EQ(buffer, std::vector<Collider*>{&box});
    EXPECT_EQ(buffer, s.world->OverlapSphere({0, 0, 0}, 1));

    a.SetPosition({0, 10, 0});  // moved between the queries: the next one sees it
    s.world->OverlapSphere({0, 0, 0}, 1, buffer);
    EXPECT_TRUE(buffer.empty());
    s.world->OverlapSphere({5, 0, 0}, 1, buffer);
    EXPECT_EQ(buffer, std::vector<Collider*>{&far});
}

}  // namespace
}  // namespace gb::test::physics
