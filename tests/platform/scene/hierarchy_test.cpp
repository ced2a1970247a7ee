// Parents, sibling order and transforms: re-parenting keeps the world pose unless told not to,
// a cycle is refused, Euler angles read back in 0..360.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test {
namespace {

using ::testing::ElementsAre;

// Builds small object trees in an empty scene and checks what a change of parent, sibling place or
// angles does to them. Pose tests read world values, make the change, then compare with a
// tolerance, since the new local values come out of float arithmetic. Order tests compare lists of
// names, so a failure prints the whole order. The Euler tests pin both the range of the angles
// read back and the order in which the axes turn.
constexpr float kTolerance = 1e-4f;

// The bound grows with the expected length, so it is absolute near zero and relative far out: for
// (10, 0, -2), of length about 10.2, it is about 0.0011.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_LT(glm::length(actual - expected), kTolerance * (1 + glm::length(expected)))
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// A quaternion and its negation are the same rotation, so the sign of the dot product is dropped.
// Both inputs must be of unit length for a value near 1 to mean equal.
void ExpectSameRotation(Quat actual, Quat expected, const std::string& what) {
    EXPECT_GT(std::fabs(glm::dot(actual, expected)), 1 - kTolerance) << what;
}

// How far apart two angles in degrees are, the short way round.
float AngleGap(float a, float b) {
    // fmod leaves a value between -360 and 360, and fabs folds it into 0..360. For 359.5 and 0.5
    // that gives 359, and the line below turns it into the short way round, 1.
    const float d = std::fabs(std::fmod(a - b, 360.0f));
    return std::min(d, 360.0f - d);
}

class Hierarchy : public EmptySceneTest {
protected:
    // The object is put under its parent first, so the position, angles and scale given are local
    // to that parent; with no parent they are world values.
    SceneObject& Make(const std::string& name, Vec3 position, Vec3 euler, Vec3 scale, SceneObject* parent = nullptr) {
        SceneObject& o = CurrentScene().CreateObject(name, parent);
        o.SetLocalPosition(position);
        o.SetLocalEulerAngles(euler);
        o.SetLocalScale(scale);
        return o;
    }
    std::vector<std::string> Names(std::span<SceneObject* const> objects) {
        std::vector<std::string> out;
        for (SceneObject* o : objects) out.push_back(o->name);
        return out;
    }
};

// One start pose for the chain grand, parent, child, and the direction of the move. The name in
// the base labels the test case.
struct PoseCase : gb::testing::NamedCase {
    Vec3 grandEuler;  // the parent's own parent: at (-2, 1, 0), scaled by 2
    Vec3 parentPosition, parentEuler, parentScale;
    Vec3 childPosition, childEuler, childScale;  // local to where the child starts
    bool startUnderParent;                       // then it moves to the root
};

class KeepWorldPose : public Hierarchy, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(KeepWorldPose, SetParentKeepsPositionRotationScaleAndPointMapping) {
    const PoseCase& c = GetParam();
    // The grandparent is always turned or scaled, so a SetParent that looked only at the direct
    // parent's local values would fail.
    SceneObject& grand = Make("Grand", {-2, 1, 0}, c.grandEuler, {2, 2, 2});
    SceneObject& parent = Make("Parent", c.parentPosition, c.parentEuler, c.parentScale, &grand);
    SceneObject& child =
        Make("Child", c.childPosition, c.childEuler, c.childScale, c.startUnderParent ? &parent : nullptr);
    // Copied before the move, because the same calls afterwards give the new pose. The mapped
    // point has three different components, one negative, so swapped axes or a lost sign show up.
    const Vec3 position = child.Position(), scale = child.LossyScale(), mapped = child.TransformPoint({1, -2, 3});
    const Quat rotation = child.Rotation();

    SceneObject* target = c.startUnderParent ? nullptr : &parent;
    child.SetParent(target);

    // Fatal on purpose: a refused move would leave the pose as it was, and all the checks below
    // would then pass without proving anything.
    ASSERT_EQ(child.Parent(), target);
    ExpectNear(child.Position(), position, "position");
    ExpectSameRotation(child.Rotation(), rotation, "rotation");
    ExpectNear(child.LossyScale(), scale, "scale");
    ExpectNear(child.TransformPoint({1, -2, 3}), mapped, "a point in the child's space");
}

// AxisAlignedUnevenScale by numbers: the grandparent's 2 times the parent's (2, 1, 4) is a world
// scale of (4, 2, 8), so a child scaled (1, 3, 1) needs the local scale (0.25, 1.5, 0.125) to look
// the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepWorldPose,
    ::testing::Values(
        PoseCase{
            "RotatedParent", {0, 45, 0}, {1, 2, 3}, {0, 90, 0}, {1, 1, 1}, {4, 0, 0}, {0, 0, 30}, {1, 2, 1}, false},
        PoseCase{"ScaledParent",
                 {0, 45, 0},
                 {0, 0, 0},
                 {0, 0, 0},
                 {0.5f, 0.5f, 0.5f},
                 {3, 1, 0},
                 {10, 20, 30},
                 {1, 1, 1},
                 false},
        PoseCase{"RotatedAndScaledParent",
                 {10, 45, 0},
                 {5, -1, 2},
                 {30, 45, 60},
                 {3, 3, 3},
                 {1, 1, 1},
                 {0, 180, 0},
                 {3, 1, 2},
                 false},
        // Uneven scale keeps the mapping only while no rotation mixes its axes.
        PoseCase{"AxisAlignedUnevenScale",
                 {0, 0, 0},
                 {0, 1, 0},
                 {0, 0, 0},
                 {2, 1, 4},
                 {1, 2, 3},
                 {0, 0, 0},
                 {1, 3, 1},
                 false},
        PoseCase{
            "OutToTheRoot", {0, 45, 0}, {5, -1, 2}, {30, 45, 60}, {3, 3, 3}, {1, 1, 1}, {20, 10, 0}, {1, 2, 3}, true}),
    gb::testing::CaseName);

TEST_F(Hierarchy, SetParentWithoutKeepingThePoseKeepsTheLocalValues) {
    SceneObject& parent = Make("Parent", {10, 0, 0}, {0, 90, 0}, {2, 2, 2});
    SceneObject& child = Make("Child", {1, 0, 0}, {0, 30, 0}, {1, 1, 1});
    // With false the local values are kept as they are, so the child jumps in the world.
    child.SetParent(&parent, false);
    ExpectNear(child.LocalPosition(), {1, 0, 0}, "local position");
    ExpectNear(child.LocalScale(), {1, 1, 1}, "local scale");
    // The local (1, 0, 0) doubles to (2, 0, 0), a quarter turn about y takes it to (0, 0, -2), and
    // the parent's (10, 0, 0) is added. The yaw below is 90 + 30.
    ExpectNear(child.Position(), {10, 0, -2}, "world position: turned a quarter about y, doubled");
    EXPECT_NEAR(child.EulerAngles().y, 120.0f, 1e-3f);
}

TEST_F(Hierarchy, SiblingOrderFollowsCreationAndSetSiblingIndex) {
    SceneObject& parent = CurrentScene().CreateObject("P");
    std::vector<SceneObject*> c;
    for (const char* name : {"c0", "c1", "c2", "c3"}) c.push_back(&CurrentScene().CreateObject(name, &parent));
    EXPECT_THAT(Names(parent.Children()), ElementsAre("c0", "c1", "c2", "c3"));
    EXPECT_EQ(c[2]->SiblingIndex(), 2);

    c[2]->SetSiblingIndex(0);
    EXPECT_THAT(Names(parent.Children()), ElementsAre("c2", "c0", "c1", "c3"));
    // An index out of range is clamped to the nearest end: 99 means last here, and -4 means first
    // below.
    c[2]->SetSiblingIndex(99);
    EXPECT_THAT(Names(parent.Children()), ElementsAre("c0", "c1", "c3", "c2")) << "past the end means last";
    c[3]->SetSiblingIndex(-4);
    EXPECT_THAT(Names(parent.Children()), ElementsAre("c3", "c0", "c1", "c2"));
    // From c3 c0 c1 c2, this gives c0 c1 c2 c3, and moving c1 to the front then gives c1 c0 c2 c3.
    c[3]->SetAsLastSibling();
    c[1]->SetAsFirstSibling();
    EXPECT_THAT(Names(parent.Children()), ElementsAre("c1", "c0", "c2", "c3"));
    EXPECT_EQ(parent.Child(1), c[0]);
    // Four children have the indices 0 to 3, so 4 is the first one past the end and reads as null.
    EXPECT_EQ(parent.Child(4), nullptr);

    SceneObject& other = CurrentScene().CreateObject("Q");
    CurrentScene().CreateObject("q0", &other);
    c[1]->SetParent(&other);
    EXPECT_THAT(Names(other.Children()), ElementsAre("q0", "c1")) << "a new child goes last";
    EXPECT_THAT(Names(parent.Children()), ElementsAre("c0", "c2", "c3"));
    // Roots are ordered like children: Q was made after P and now comes before it.
    other.SetSiblingIndex(0);
    EXPECT_THAT(Names(CurrentScene().Roots()), ElementsAre("Q", "P"));
}

// A list that outgrows its block moves into a roomier spare one: children made in play, past
// the spare lists' room and the roomy spares' too, stay in creation order, beside another
// parent's children made in between.
TEST_F(Hierarchy, ChildrenGatheredInPlayStayInCreationOrder) {
    Scene& scene = CurrentScene();
    scene.ReserveForPlay();
    SceneObject& gatherer = scene.CreateObject("Gatherer");
    SceneObject& other = scene.CreateObject("Other");
    std::vector<std::string> expected, otherExpected;
    for (int i = 0; i < 150; ++i) {
        expected.push_back("c" + std::to_string(i));
        scene.CreateObject(expected.back(), &gatherer);
        // True for 0, 10, up to 140, so the other parent gets 15 children while the gatherer's
        // list is still growing.
        if (i % 10 == 0) {
            otherExpected.push_back("o" + std::to_string(i));
            scene.CreateObject(otherExpected.back(), &other);
        }
    }
    EXPECT_EQ(Names(gatherer.Children()), expected);
    EXPECT_EQ(Names(other.Children()), otherExpected);
    // The links upward are checked too, not just the order of the list.
    for (const SceneObject* child : gatherer.Children()) EXPECT_EQ(child->Parent(), &gatherer);
}

TEST_F(Hierarchy, SetParentRefusesACycleAndChangesNothing) {
    SceneObject& a = Make("A", {1, 2, 3}, {0, 40, 0}, {1, 1, 1});
    SceneObject& b = CurrentScene().CreateObject("B", &a);
    SceneObject& c = CurrentScene().CreateObject("C", &b);
    const Vec3 position = a.Position();
    // Tries the grandchild, the child and last the object itself, which counts as its own
    // descendant.
    for (SceneObject* descendant : {&c, &b, &a}) {
        a.SetParent(descendant);
        EXPECT_EQ(a.Parent(), nullptr) << descendant->name;
    }
    EXPECT_EQ(Errors(), 3) << "each refusal is logged";
    // The message gives the full path of the refused parent; this one comes from the first try,
    // with C.
    EXPECT_TRUE(engine->GetLog().Contains("SetParent: A cannot go under its own descendant A/B/C"));
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_THAT(Names(CurrentScene().Roots()), ElementsAre("A"));
    ExpectNear(a.Position(), position, "position");
}

struct EulerCase {
    Vec3 set;
    Vec3 read;  // in 0..360
};

TEST_F(Hierarchy, EulerAnglesReadBackInZeroTo360) {
    // Inputs outside the range wrap by whole turns: 719 reads 359, and 370 reads 10. Each x stays
    // within 90 degrees of level (300 is -60), because past that another triple gives the same
    // rotation: (100, 0, 0) equals (80, 180, 180).
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},          {{10, 20, 30}, {10, 20, 30}},     {{300, 45, 350}, {300, 45, 350}},
        {{0, 270, 0}, {0, 270, 0}},      {{80, 180, 200}, {80, 180, 200}}, {{-30, -90, 370}, {330, 270, 10}},
        {{45, 719, -1}, {45, 359, 359}},
    };
    SceneObject& o = CurrentScene().CreateObject("O");
    for (const auto& c : cases) {
        o.SetLocalEulerAngles(c.set);
        const Vec3 read = o.LocalEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(read[i], 0.0f);
            // The range needs its own check, since AngleGap takes 360 and 0 for the same angle.
            EXPECT_LT(read[i], 360.0f);
            EXPECT_LT(AngleGap(read[i], c.read[i]), 1e-3f)
                << "axis " << i << " of (" << c.set.x << ", " << c.set.y << ", " << c.set.z << ") read " << read[i];
        }
    }
}

TEST_F(Hierarchy, EulerAnglesApplyZThenXThenY) {
    SceneObject& o = CurrentScene().CreateObject("O");
    // Had y turned first, forward would go to +x, and the turn about x would leave it there.
    o.SetEulerAngles({90, 90, 0});
    // x first turns forward (+z) down to -y; y then leaves it there but turns right (+x) to -z.
    ExpectNear(o.Forward(), {0, -1, 0}, "forward");
    ExpectNear(o.Right(), {0, 0, -1}, "right");
    // Had y turned first, right would end at -z instead.
    o.SetEulerAngles({0, 90, 90});
    // z first turns right up to +y, which y keeps.
    ExpectNear(o.Right(), {0, 1, 0}, "right");
}

TEST_F(Hierarchy, WorldEulerAnglesComposeWithTheParent) {
    SceneObject& parent = Make("Parent", {0, 0, 0}, {0, 90, 0}, {1, 1, 1});
    SceneObject& child = Make("Child", {0, 0, 0}, {0, 30, 0}, {1, 1, 1}, &parent);
    EXPECT_NEAR(child.EulerAngles().y, 120.0f, 1e-3f);
    // Setting world angles solves for the local ones: 300 - 90 = 210.
    child.SetEulerAngles({0, 300, 0});
    EXPECT_NEAR(child.LocalEulerAngles().y, 210.0f, 1e-3f);
}

}  // namespace
}  // namespace gb::test
