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
    FireManager& Manager() { return *FireManager::Instance; }
    SpriteAsset mace, glove, clock, other;  // pictures told apart by address
};

TEST_F(WeaponButtonTest, WeaponsSharingAPictureShareTheFirstRequestsButton) {
    ASSERT_TRUE(FireManager::Instance);
    OnWeaponButton* first = Manager().AddWeaponObject({&mace}, {&clock}, 2);
    OnWeaponButton* again = Manager().AddWeaponObject({&mace}, {&other}, 9);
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
    EXPECT_TRUE(Get<UiImage>("Loose").raycastTarget);
}

TEST_F(WeaponButtonTest, ACooldownDrainsTheOverlayAndKeepsTheButtonUnpressable) {
    OnWeaponButton& button = *Manager().AddWeaponObject({&mace}, {&clock}, 2);
    button.OnClick();
    EXPECT_TRUE(button.m_FireCalled);
    EXPECT_FALSE(button.m_BaseImage->raycastTarget);
    EXPECT_FALSE(button.m_OverlayImage->raycastTarget);
    EXPECT_NEAR(button.m_OverlayImage->FillAmount(), 1, 1.0f / 120 + 1e-5f) << "full, less the first step's drain";
    Seconds(1);
    EXPECT_NEAR(button.m_OverlayImage->FillAmount(), 0.5f, 0.02f);
    EXPECT_TRUE(button.m_FireCalled);
    EXPECT_FALSE(button.m_BaseImage->raycastTarget) << "no second press while it drains";
    Seconds(1.05);
    EXPECT_FLOAT_EQ(button.m_OverlayImage->FillAmount(), 0);
    EXPECT_FALSE(button.m_FireCalled);
    EXPECT_TRUE(button.m_BaseImage->raycastTarget);
    EXPECT_TRUE(button.m_OverlayImage->raycastTarget);
}

}  // namespace
}  // namespace gb::combattest
