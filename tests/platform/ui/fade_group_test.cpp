// Fade groups: what a chain of groups gives an element below them, and a button under a group
// that is not interactable.
#include <gtest/gtest.h>

#include "platform/ui/button.hpp"
#include "tests/platform/ui/ui_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::uitest {
namespace {

using FadeGroupTest = UiTest;

// The defaults change nothing for a leaf, and present starts false, so {} in a case stands for an
// object with no group at all. That differs from a group that exists but is disabled.
struct GroupSetting {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool enabled = true;
    bool present = false;
};

// Fills the struct by position, so the values must keep the order of its fields; the last true
// marks the group as present.
GroupSetting Group(float alpha, bool interactable = true, bool blocks = true, bool enabled = true) {
    return {alpha, interactable, blocks, enabled, true};
}

// The expected state is also filled by position: alpha, interactable, blocksRaycasts.
struct InheritCase : gb::testing::NamedCase {
    GroupSetting root, middle, leaf;  // a chain Root > Middle > Leaf
    FadeState expected;
};

// UiTest is already a gtest fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Inheritance : public UiTest, public ::testing::WithParamInterface<InheritCase> {};

// Puts groups only on the objects whose setting is present, then asks for the leaf's state alone,
// so whatever the upper two say has to arrive through the parent chain.
TEST_P(Inheritance, LeafGetsWhatEveryEnabledGroupAboveItSays) {
    SceneObject& root = S().CreateObject("Root");
    SceneObject& middle = S().CreateObject("Middle", &root);
    SceneObject& leaf = S().CreateObject("Leaf", &middle);
    const std::pair<SceneObject*, GroupSetting> chain[] = {{&root, GetParam().root},
                                                           {&middle, GetParam().middle},
                                                           {&leaf, GetParam().leaf}};
    for (const auto& [object, setting] : chain) {
        if (!setting.present) continue;
        auto& g = object->AddComponent<FadeGroup>();
        g.alpha = setting.alpha;
        g.interactable = setting.interactable;
        g.blocksRaycasts = setting.blocksRaycasts;
        g.SetEnabled(setting.enabled);
    }
    const FadeState got = EffectiveFade(leaf);
    EXPECT_FLOAT_EQ(got.alpha, GetParam().expected.alpha);
    EXPECT_EQ(got.interactable, GetParam().expected.interactable);
    EXPECT_EQ(got.blocksRaycasts, GetParam().expected.blocksRaycasts);
}

// Alphas multiply: 0.5 at the root and 0.5 at the leaf give 0.25. The flags hold only if every
// enabled group agrees, so a true further down cannot undo a false above it. A disabled group with
// alpha 0 still leaves the leaf at 1.
INSTANTIATE_TEST_SUITE_P(Cases, Inheritance, ::testing::Values(
    InheritCase{"NoGroups", {}, {}, {}, {1, true, true}},
    InheritCase{"AlphasMultiply", Group(0.5f), {}, Group(0.5f), {0.25f, true, true}},
    InheritCase{"NotInteractableFromTheTop", Group(1, false), Group(1, true), {}, {1, false, true}},
    InheritCase{"NotBlockingFromTheMiddle", {}, Group(1, true, false), Group(1, true, true), {1, true, false}},
    InheritCase{"OwnGroupCountsToo", {}, {}, Group(0.2f, false, false), {0.2f, false, false}},
    InheritCase{"DisabledGroupCountsForNothing", Group(0, false, false, false), {}, {}, {1, true, true}}),
    gb::testing::CaseName);

// Counts calls, so a test can tell no click from one or several.
class CountingTarget final : public Component {
public:
    int clicks = 0;
    void Hit() { ++clicks; }
};

}  // namespace

// ButtonBinding::To finds the method by this name, so the string must match the one used in the
// test below.
GB_REGISTER_COMPONENT(CountingTarget) { cls.Operation("Hit", &CountingTarget::Hit); }

namespace {

// The group sits on the canvas, above the button. Turning the flag back on makes the same button
// work without rebuilding anything, so the flag has to be looked up again for later presses. The
// final count of 1 also shows that the first press was dropped and not saved up.
TEST_F(FadeGroupTest, ButtonUnderAGroupThatIsNotInteractableIgnoresPresses) {
    SceneObject& canvas = ScreenCanvas("C");
    auto& group = canvas.AddComponent<FadeGroup>();
    group.interactable = false;
    SceneObject& button = Image("Button", canvas);
    auto& target = button.AddComponent<CountingTarget>();
    button.AddComponent<Button>().onClick.push_back(ButtonBinding::To(target, "Hit"));
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(target.clicks, 0);
    group.interactable = true;
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(target.clicks, 1);
}

}  // namespace
}  // namespace gb::uitest
