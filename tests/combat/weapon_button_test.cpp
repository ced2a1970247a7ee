// Weapon buttons: one button per weapon picture, the first request's data kept, a press on a
// button without data ignored, and the cooldown that drains the overlay while neither image takes
// pointer hits.
#include <gtest/gtest.h>

#include "combat/fire_manager.hpp"
#include "combat/on_weapon_button.hpp"
#include "platform/ui/ui_image.hpp"
#include "tests/combat/combat_test_support.hpp"

namespace gb::combattest {
namespace {

// There is no canvas here, so these tests call OnClick on the component directly. "Loose" stands
// in the level from the start instead of being made by AddWeaponObject, which is how it comes to
// have no pictures or cooldown.
const char* kPanelLevel = R"({
  "format": 1, "scene": "panel",
  "templates": {
    "button": { "name": "WeaponButton",
      "components": [ { "type": "OnWeaponButton" }, { "type": "UiImage" } ],
      "children": [ { "name": "Overlay", "components": [ { "type": "UiImage" } ] } ] }
  },
  "objects": [
    { "name": "Weapons", "components": [ { "type": "FireManager", "c_PanelButtonHolder": "object:panel",
                                           "c_WeaponButtonPrefab": "template:button" } ] },
    { "id": "panel", "name": "Panel" },
    { "name": "Loose", "components": [ { "type": "OnWeaponButton" }, { "type": "UiImage" } ] }
  ] })";

class WeaponButtonTest : public LevelTest {
public:
    void SetUp() override { Boot(kPanelLevel); }
    // Valid only after Boot has created the level's FireManager; before that the dereference has
    // nothing to point at.
    FireManager& Manager() { return *FireManager::Instance; }
    SpriteAsset mace, glove, clock, other;  // pictures told apart by address
};

TEST_F(WeaponButtonTest, WeaponsSharingAPictureShareTheFirstRequestsButton) {
    ASSERT_TRUE(FireManager::Instance);
    OnWeaponButton* first = Manager().AddWeaponObject({&mace}, {&clock}, 2);
    // Both the overlay and the cooldown differ from the first request, so overwriting either one
    // would show in the checks below.
    OnWeaponButton* again = Manager().AddWeaponObject({&mace}, {&other}, 9);
    // This shares the first button's overlay picture but not its weapon picture, which shows that
    // the weapon picture alone decides whether a button is reused.
    OnWeaponButton* second = Manager().AddWeaponObject({&glove}, {&clock}, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_NE(second, first);
    EXPECT_FLOAT_EQ(first->m_CoolDownTime, 2) << "the later request's cooldown is ignored";
    EXPECT_EQ(first->m_OverlayImage->sprite.sprite, &clock);
    EXPECT_EQ(first->m_BaseImage->sprite.sprite, &mace);
    EXPECT_EQ(Obj("Panel").ChildCount(), 2u) << "made under the panel, one per picture";
    EXPECT_EQ(Manager().m_weaponButtons.size(), 2u);
}

TEST_F(WeaponButtonTest, APressOnAButtonWithoutDataDoesNothing) {
    OnWeaponButton& loose = Get<OnWeaponButton>("Loose");
    loose.OnClick();
    EXPECT_FALSE(loose.m_FireCalled);
    // An accepted press turns this flag off for the length of the cooldown, so finding it still on
    // shows that no cooldown began.
    EXPECT_TRUE(Get<UiImage>("Loose").raycastTarget);
}

TEST_F(WeaponButtonTest, ACooldownDrainsTheOverlayAndKeepsTheButtonUnpressable) {
    OnWeaponButton& button = *Manager().AddWeaponObject({&mace}, {&clock}, 2);
    button.OnClick();
    EXPECT_TRUE(button.m_FireCalled);
    EXPECT_FALSE(button.m_BaseImage->raycastTarget);
    EXPECT_FALSE(button.m_OverlayImage->raycastTarget);
    // No frame is run between the press and this check, so the tolerance allows for a drain step
    // taken during the press itself: one frame of a 2 s cooldown is (1/60) / 2 = 1/120 of the
    // fill.
    EXPECT_NEAR(button.m_OverlayImage->FillAmount(), 1, 1.0f / 120 + 1e-5f) << "full, less the first step's drain";
    Seconds(1);
    // One of two seconds has gone, so 1 - 1/2 is left; the tolerance of 0.02 covers a little over
    // two frames of drain at 1/120 each.
    EXPECT_NEAR(button.m_OverlayImage->FillAmount(), 0.5f, 0.02f);
    EXPECT_TRUE(button.m_FireCalled);
    EXPECT_FALSE(button.m_BaseImage->raycastTarget) << "no second press while it drains";
    // Together with the second above this makes 2.05 s, about three frames beyond the cooldown, so
    // the step that ends it and restores both images has run.
    Seconds(1.05);
    EXPECT_FLOAT_EQ(button.m_OverlayImage->FillAmount(), 0);
    EXPECT_FALSE(button.m_FireCalled);
    EXPECT_TRUE(button.m_BaseImage->raycastTarget);
    EXPECT_TRUE(button.m_OverlayImage->raycastTarget);
}

// The panel on a screen canvas, its button template clickable as the level's is: a tap goes
// through the pointer and the UI's hit test, not through the component.
const char* kTappablePanelLevel = R"({
  "format": 1, "scene": "tappable panel",
  "templates": {
    "button": { "id": "weapon_button", "name": "WeaponButton", "rect": { "size": [200, 200] },
      "components": [ { "type": "OnWeaponButton" }, { "type": "UiImage" },
                      { "type": "Button", "onClick": [ { "target": "component:weapon_button/OnWeaponButton",
                                                         "call": "OnClick" } ] } ],
      "children": [ { "name": "Overlay", "rect": { "size": [200, 200] }, "components": [ { "type": "UiImage" } ] } ] }
  },
  "objects": [
    { "name": "Weapons", "components": [ { "type": "FireManager", "c_PanelButtonHolder": "object:panel",
                                           "c_WeaponButtonPrefab": "template:button" } ] },
    { "name": "Hud", "components": [ { "type": "Canvas" } ],
      "children": [ { "id": "panel", "name": "Panel" } ] }
  ] })";

class TappedWeaponButtonTest : public LevelTest {
public:
    void SetUp() override { Boot(kTappablePanelLevel); }
    SpriteAsset mace, clock;
};

// The screen's centre is the panel's, where the button sits.
constexpr Vec2 kOnTheButton{540, 960};

TEST_F(TappedWeaponButtonTest, ATapDuringTheCooldownIsNotTakenAndOneAfterItIs) {
    OnWeaponButton& button = *FireManager::Instance->AddWeaponObject({&mace}, {&clock}, 2);
    Tap(kOnTheButton);
    ASSERT_TRUE(button.m_FireCalled) << "the tap reached the button";
    Seconds(1);
    // Kept because the next tap is judged by comparison: the overlay must be lower afterwards,
    // which also relies on Tap letting some time pass.
    const float halfway = button.m_OverlayImage->FillAmount();
    EXPECT_NEAR(halfway, 0.5f, 0.03f);
    Tap(kOnTheButton);
    EXPECT_LT(button.m_OverlayImage->FillAmount(), halfway) << "a second press would have refilled the clock";
    // At least 2.1 s have now passed since the first tap, more than the 2 s cooldown. Had the
    // second tap restarted it, the button would still be draining here.
    Seconds(1.1);
    EXPECT_FALSE(button.m_FireCalled);
    Tap(kOnTheButton);
    EXPECT_TRUE(button.m_FireCalled) << "pressable again once the clock has run out";
    // The refill is checked loosely because the overlay drains while the tap plays out: 0.9 leaves
    // room for 0.1 * 2 s = 0.2 s.
    EXPECT_GT(button.m_OverlayImage->FillAmount(), 0.9f);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace gb::combattest
