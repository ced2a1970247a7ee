// Raycasts and sphere overlaps: length, layers, triggers and switched-off colliders, and a scene
// changed in code since the last step.
#include <gtest/gtest.h>

#include <optional>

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
