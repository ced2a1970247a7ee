// Quillmark.TransformExtentions: blending one transform onto another, one frame's curve-slowed
// move, and the outermost tagged ancestor.
#include "util/quillmark_transform_extentions.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "tests/util/util_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace {

using Quillmark::TransformExtentions;

using gb::testing::CaseName;

using TransformExtentionsTest = gb::utiltest::EmptyEngineTest;

void ExpectNear(gb::Vec3 got, gb::Vec3 want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// --- LerpTransform ----------------------------------------------------------------------------

struct LerpCase : gb::testing::NamedCase {
    float ratio;
    float share;  // how far the result lies along the way
};

class LerpTransform : public TransformExtentionsTest, public ::testing::WithParamInterface<LerpCase> {};

TEST_P(LerpTransform, MovesTheShareOfTheWayInWorldSpace) {
    // The moving object sits under a shifted, turned parent: the blend is of world values.
    gb::SceneObject& parent = S().CreateObject("Parent");
    parent.SetPosition({5, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    gb::SceneObject& mover = S().CreateObject("Mover", &parent);
    mover.SetPosition({0, 0, 0});
    mover.SetRotation(gb::kIdentityQuat);
    mover.SetLocalScale({1, 1, 1});
    gb::SceneObject& target = S().CreateObject("Target");
    target.SetPosition({10, 20, -30});
    target.SetEulerAngles({0, 0, 90});
    target.SetLocalScale({3, 5, 1});

    TransformExtentions::LerpTransform(mover, target, GetParam().ratio);
    const float s = GetParam().share;
    ExpectNear(mover.Position(), gb::Vec3{10, 20, -30} * s);
    ExpectNear(mover.LocalScale(), gb::Vec3{1, 1, 1} + gb::Vec3{2, 4, 0} * s);
    const gb::Quat want = gb::NlerpClamped(gb::kIdentityQuat, target.Rotation(), s);
    EXPECT_NEAR(std::abs(glm::dot(mover.Rotation(), want)), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LerpTransform, ::testing::Values(
    LerpCase{"ZeroChangesNothing", 0, 0}, LerpCase{"Half", 0.5f, 0.5f}, LerpCase{"OneCopiesTheTarget", 1, 1},
    LerpCase{"AboveOneActsAsOne", 2.5f, 1}, LerpCase{"BelowZeroActsAsZero", -1, 0}),
    CaseName);

// --- AdaptiveMoveTowardsPosition --------------------------------------------------------------

struct MoveCase : gb::testing::NamedCase {
    gb::Curve curve;
    float start;  // x of the mover; the target is the origin
    float step;   // expected move towards the target, speed 2, frame time 0.1, slow-down distance 1
};

class AdaptiveMove : public TransformExtentionsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AdaptiveMove, OneFramesStep) {
    engine->RunFrame(0.1f);
    gb::SceneObject& mover = S().CreateObject("Mover");
    mover.SetPosition({GetParam().start, 0, 0});
    TransformExtentions::AdaptiveMoveTowardsPosition(mover, {0, 0, 0}, GetParam().curve, 2, 1);
    ExpectNear(mover.Position(), {GetParam().start - GetParam().step, 0, 0});
}

const gb::Curve kRamp = gb::Curve::Linear({{0, 0}, {1, 1}});
const gb::Curve kLongRamp = gb::Curve::Linear({{0, 0}, {2, 2}});

INSTANTIATE_TEST_SUITE_P(Cases, AdaptiveMove, ::testing::Values(
    // speed × frame time = 0.2, straight at the target.
    MoveCase{"OutsideTheSlowDownDistance", kRamp, 5, 0.2f},
    MoveCase{"NoKeysNoSlowDown", gb::Curve(), 0.5f, 0.2f},
    MoveCase{"OneKeyNoSlowDown", gb::Curve({{0, 1, 0, 0}}), 0.5f, 0.2f},
    // 0.8 away: f = ramp(0.2) = 0.2 = r; 0.8 > r, so a unit direction: 0.2 × 0.1 × 2.
    MoveCase{"FarInsideSlowsToR", kRamp, 0.8f, 0.04f},
    // 0.4 away: f = r = 0.6 and 0.4 ≤ r: the raw direction, 0.4 × 0.6 × 0.1 × 2.
    MoveCase{"NearInsideScalesTheRawDirection", kRamp, 0.4f, 0.048f},
    // Keys from 0 to 2: f = 0.2 lies a tenth of the way, r = 0.1; 0.8 > r: 0.1 × 0.1 × 2.
    MoveCase{"RIsTheShareOfTheKeyTimeRange", kLongRamp, 0.8f, 0.02f},
    // Both keys at time 0: r is 0 and nothing moves.
    MoveCase{"EqualKeyTimesStop", gb::Curve({{0, 0, 0, 0}, {0, 1, 0, 0}}), 0.5f, 0}),
    CaseName);

TEST_F(TransformExtentionsTest, AdaptiveMoveAtTheTargetStaysPut) {
    engine->RunFrame(0.1f);
    gb::SceneObject& mover = S().CreateObject("Mover");
    mover.SetPosition({1, 2, 3});
    TransformExtentions::AdaptiveMoveTowardsPosition(mover, {1, 2, 3}, gb::Curve(), 5, 0);
    ExpectNear(mover.Position(), {1, 2, 3}, 0);
}

// --- GetParentWithTag -------------------------------------------------------------------------

class ParentWithTag : public TransformExtentionsTest {
public:
    void SetUp() override {
        TransformExtentionsTest::SetUp();
        root = &S().CreateObject("Root");
        middle = &S().CreateObject("Middle", root);
        leaf = &S().CreateObject("Leaf", middle);
    }
    gb::SceneObject *root = nullptr, *middle = nullptr, *leaf = nullptr;
};

TEST_F(ParentWithTag, NoTaggedAncestorGivesTheObjectItself) {
    leaf->tag = "Player";  // its own tag is never compared
    EXPECT_EQ(&TransformExtentions::GetParentWithTag(*leaf, "Player"), leaf);
}

TEST_F(ParentWithTag, TaggedAncestorsAtTwoLevelsGiveTheHigherOne) {
    root->tag = "Player";
    middle->tag = "Player";
    EXPECT_EQ(&TransformExtentions::GetParentWithTag(*leaf, "Player"), root);
    root->tag = "Untagged";
    EXPECT_EQ(&TransformExtentions::GetParentWithTag(*leaf, "Player"), middle);
    EXPECT_EQ(&TransformExtentions::GetParentWithTag(*root, "Player"), root);
}

}  // namespace
