// Quillmark.Utilities: ordinal text, the float sort, the 2D angle, list search, rough visibility
// through a camera, and the switches over a subtree's colliders and bodies.
#include "util/quillmark_utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/engine/engine.hpp"
#include "tests/support/named_case.hpp"
#include "tests/util/util_test_support.hpp"

namespace {

using Quillmark::Utilities;

using gb::testing::CaseName;

// --- AddOrdinal -------------------------------------------------------------------------------

struct OrdinalCase : gb::testing::NamedCase {
    int place;
    const char* text;
};

class AddOrdinal : public ::testing::TestWithParam<OrdinalCase> {};

TEST_P(AddOrdinal, AppendsTheEnglishSuffix) { EXPECT_EQ(Utilities::AddOrdinal(GetParam().place), GetParam().text); }

// The last two digits decide before the last one does: 111 ends in 11 and takes "th", although 101
// would take "st", while 103 ends in 03 and takes "rd". Zero and negative numbers get no suffix,
// so -3 stays "-3".
INSTANTIATE_TEST_SUITE_P(Cases, AddOrdinal, ::testing::Values(
    OrdinalCase{"One", 1, "1st"}, OrdinalCase{"Two", 2, "2nd"}, OrdinalCase{"Three", 3, "3rd"},
    OrdinalCase{"Four", 4, "4th"}, OrdinalCase{"Eleven", 11, "11th"}, OrdinalCase{"Twelve", 12, "12th"},
    OrdinalCase{"Thirteen", 13, "13th"}, OrdinalCase{"TwentyOne", 21, "21st"},
    OrdinalCase{"TwentyTwo", 22, "22nd"}, OrdinalCase{"Forty", 40, "40th"},
    OrdinalCase{"HundredThree", 103, "103rd"}, OrdinalCase{"HundredEleven", 111, "111th"},
    OrdinalCase{"HundredTwelve", 112, "112th"}, OrdinalCase{"Zero", 0, "0"},
    OrdinalCase{"Negative", -3, "-3"}, OrdinalCase{"NegativeEleven", -11, "-11"}),
    CaseName);

// --- SortFloatArray ---------------------------------------------------------------------------

TEST(SortFloatArray, SortsInPlaceAndReturnsTheSameArray) {
    auto values = std::make_shared<std::vector<float>>(std::vector<float>{3, -1, 2.5f, -1, 0});
    const Quillmark::FloatArray sorted = Utilities::SortFloatArray(values);
    // The pointers are compared, not the contents: the caller's own array is reordered, and
    // whoever else shares it sees the new order.
    EXPECT_EQ(sorted.get(), values.get());
    // The repeated -1 must survive, so the sort may not drop duplicates.
    EXPECT_EQ(*values, (std::vector<float>{-1, -1, 0, 2.5f, 3}));
}

// With NaN in the data, plain < is no valid ordering for std::sort and the behaviour is undefined,
// so the NaNs have to be handled separately.
TEST(SortFloatArray, NaNsGoLastAndTheRestStillSort) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto values = std::make_shared<std::vector<float>>(std::vector<float>{nan, 2, nan, 1, 0});
    Utilities::SortFloatArray(values);
    // Only the first three values are compared as vectors; a vector holding NaN would not even
    // equal itself. The last two are checked with std::isnan.
    EXPECT_EQ((std::vector<float>(values->begin(), values->begin() + 3)), (std::vector<float>{0, 1, 2}));
    EXPECT_TRUE(std::isnan((*values)[3]) && std::isnan((*values)[4]));
}

// --- AngleBetweenVector2 ----------------------------------------------------------------------

struct AngleCase : gb::testing::NamedCase {
    gb::Vec2 from, to;
    float degrees;
};

class AngleBetweenVector2 : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleBetweenVector2, SignedAngleFromTheLeftDirection) {
    EXPECT_NEAR(Utilities::AngleBetweenVector2(GetParam().from, GetParam().to), GetParam().degrees, 1e-4f);
}

// Only the difference to - from matters. From (1, 1) to (1, 5) it is (0, 4), straight up, hence
// 90; (1, -1) is 45 past straight down, hence -135. Straight right must be 180, as -180 would fail
// although it is the same direction. Equal points have no direction and give 0.
INSTANTIATE_TEST_SUITE_P(Cases, AngleBetweenVector2, ::testing::Values(
    AngleCase{"Left", {1, 1}, {-4, 1}, 0}, AngleCase{"Up", {1, 1}, {1, 5}, 90},
    AngleCase{"Down", {1, 1}, {1, -2}, -90}, AngleCase{"Right", {1, 1}, {3, 1}, 180},
    AngleCase{"UpLeft", {0, 0}, {-1, 1}, 45}, AngleCase{"DownRight", {0, 0}, {1, -1}, -135},
    AngleCase{"EqualPoints", {2, 3}, {2, 3}, 0}),
    CaseName);

// --- DoesListContainItem ----------------------------------------------------------------------

TEST(DoesListContainItem, UsesTheElementTypesEquality) {
    EXPECT_TRUE(Utilities::DoesListContainItem(std::vector<int>{4, 5, 6}, 6));
    EXPECT_FALSE(Utilities::DoesListContainItem(std::vector<int>{4, 5, 6}, 7));
    // An empty list holds nothing, not even a default value such as 0.
    EXPECT_FALSE(Utilities::DoesListContainItem(std::vector<int>{}, 0));
    EXPECT_TRUE(Utilities::DoesListContainItem(std::vector<std::string>{"Player", "Ground"}, std::string("Ground")));
    EXPECT_TRUE(Utilities::DoesListContainItem(std::vector<gb::Vec3>{{1, 2, 3}}, gb::Vec3{1, 2, 3}));
}

// --- Scene helpers ----------------------------------------------------------------------------

using UtilitiesTest = gb::utiltest::EmptyEngineTest;

// An orthographic camera at (0, 0, -10), half-height 4 on a square screen: it sees x and y from −4
// to 4, and the edges map exactly onto viewport 0 and 1.
struct VisibleCase : gb::testing::NamedCase {
    gb::Vec3 position;
    // Margins as shares of the viewport, each cut from its own side: a right margin of 0.4 leaves
    // x below 0.6.
    float left, right, base, top;
    bool visible;
};

class RoughlyVisible : public UtilitiesTest, public ::testing::WithParamInterface<VisibleCase> {};

TEST_P(RoughlyVisible, OriginInsideTheShrunkViewAndInFront) {
    // A square screen makes the half-width equal to the half-height of 4, which the positions in
    // the table rely on.
    engine->GetInput().SetScreen(1000, 1000);
    gb::SceneObject& camObject = S().CreateObject("Camera");
    camObject.SetPosition({0, 0, -10});
    auto& cam = camObject.AddComponent<gb::Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 4;
    // The object gets no renderer or collider, so its position alone has to decide the result,
    // whatever its size might be.
    gb::SceneObject& thing = S().CreateObject("Thing");
    thing.SetPosition(GetParam().position);
    const VisibleCase& c = GetParam();
    EXPECT_EQ(Utilities::IsObjectRoughlyVisibleByCamera(cam, thing, c.left, c.right, c.base, c.top), c.visible);
}

// Viewport x is (x + 4) / 8, and y likewise. World x 1 gives 0.625, beyond the 0.6 limit, while
// 0.5 gives 0.5625 and passes. On the left, -3.5 gives 0.0625, short of the 0.1 margin; at the
// top, 3.5 gives 0.9375, above 0.9. The comparisons are strict: exactly 0 or 1 counts as outside,
// and so does a depth of exactly 0.
INSTANTIATE_TEST_SUITE_P(Cases, RoughlyVisible, ::testing::Values(
    VisibleCase{"Centre", {0, 0, 0}, 0, 0, 0, 0, true},
    VisibleCase{"ExactlyOnTheLeftEdge", {-4, 0, 0}, 0, 0, 0, 0, false},
    VisibleCase{"ExactlyOnTheTopEdge", {0, 4, 0}, 0, 0, 0, 0, false},
    VisibleCase{"JustInsideTheRightEdge", {3.9f, 0, 0}, 0, 0, 0, 0, true},
    VisibleCase{"BehindTheCamera", {0, 0, -11}, 0, 0, 0, 0, false},
    VisibleCase{"OnTheCameraPlane", {0, 0, -10}, 0, 0, 0, 0, false},
    // A 0.4 right margin: visible only left of viewport x 0.6, world x 0.8.
    VisibleCase{"InsideTheRightMargin", {1, 0, 0}, 0, 0.4f, 0, 0, false},
    VisibleCase{"LeftOfTheRightMargin", {0.5f, 0, 0}, 0, 0.4f, 0, 0, true},
    VisibleCase{"LeftMargin", {-3.5f, 0, 0}, 0.1f, 0, 0, 0, false},
    VisibleCase{"BelowTheBaseMargin", {0, -3.5f, 0}, 0, 0, 0.1f, 0, false},
    VisibleCase{"UnderTheTopMargin", {0, 3.5f, 0}, 0, 0, 0, 0.1f, false}),
    CaseName);

TEST_F(UtilitiesTest, CollidersSwitchOnTheParentAndItsActiveDescendantsOnly) {
    gb::SceneObject& parent = S().CreateObject("Parent");
    auto& own = parent.AddComponent<gb::BoxCollider>();
    gb::SceneObject& child = S().CreateObject("Child", &parent);
    auto& childCollider = child.AddComponent<gb::SphereCollider>();
    // Two levels down, so a walk over direct children alone would miss it.
    auto& grandchildCollider = S().CreateObject("Grandchild", &child).AddComponent<gb::BoxCollider>();
    gb::SceneObject& hidden = S().CreateObject("Hidden", &parent);
    hidden.SetActive(false);
    auto& hiddenCollider = hidden.AddComponent<gb::BoxCollider>();
    Utilities::DisableOrEnableAllCollidersInChildren(parent, false);
    EXPECT_FALSE(own.Enabled());
    EXPECT_FALSE(childCollider.Enabled());
    EXPECT_FALSE(grandchildCollider.Enabled());
    // Enabled() still reports true on an inactive object, so this shows that the call left the
    // collider alone. A collider skipped this way is still enabled if its object is activated
    // later.
    EXPECT_TRUE(hiddenCollider.Enabled());
    // Switching back on takes a second call while the same objects are active; the first call has
    // no lasting effect beyond the flags it set.
    Utilities::DisableOrEnableAllCollidersInChildren(parent, true);
    EXPECT_TRUE(own.Enabled() && childCollider.Enabled() && grandchildCollider.Enabled());
}

TEST_F(UtilitiesTest, BodySettingsReachTheParentAndItsActiveDescendantsOnly) {
    gb::SceneObject& parent = S().CreateObject("Parent");
    auto& own = parent.AddComponent<gb::PhysicsBody>();
    auto& child = S().CreateObject("Child", &parent).AddComponent<gb::PhysicsBody>();
    gb::SceneObject& hidden = S().CreateObject("Hidden", &parent);
    hidden.SetActive(false);
    auto& hiddenBody = hidden.AddComponent<gb::PhysicsBody>();
    // The first flag goes to useGravity and the second to isKinematic. Both are the opposite of
    // what a new body starts with, so each check below can pass only if the value was written.
    Utilities::ApplyPhysicsBodySettingsToParentAndChildren(parent, false, true);
    for (const gb::PhysicsBody* body : {&own, &child}) {
        EXPECT_FALSE(body->useGravity);
        EXPECT_TRUE(body->isKinematic);
    }
    // Nothing in this test sets these two, so they are the starting values of a new body, kept
    // because its object is inactive.
    EXPECT_TRUE(hiddenBody.useGravity);
    EXPECT_FALSE(hiddenBody.isKinematic);
}

}  // namespace
