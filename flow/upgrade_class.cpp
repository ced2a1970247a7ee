#include "flow/upgrade_class.hpp"

#include "flow/level_manager.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_image.hpp"

namespace gb {

GB_REGISTER_COMPONENT(UpgradeClass) {
    cls.Field("ColourImage", &UpgradeClass::ColourImage);
    cls.Field("costText", &UpgradeClass::costText);
    cls.Field("indicatorText", &UpgradeClass::indicatorText);
    cls.Field("IndicatorText", &UpgradeClass::IndicatorText);
    cls.Field("c_DefaultCost", &UpgradeClass::c_DefaultCost);
    cls.Field("c_IncreaseCostWithLevelAmount", &UpgradeClass::c_IncreaseCostWithLevelAmount);
    cls.Field("UpgradePlayerPrefTag", &UpgradeClass::UpgradePlayerPrefTag);
    cls.Field("AbilityLevel", &UpgradeClass::AbilityLevel, FieldRole::Runtime);
    cls.Field("m_AmountOfAvailableCoins", &UpgradeClass::m_AmountOfAvailableCoins, FieldRole::Runtime);
    cls.Field("m_UpgradeCost", &UpgradeClass::m_UpgradeCost, FieldRole::Runtime);
    cls.Operation("Refresh", &UpgradeClass::Refresh);
    cls.Operation("ButtonClicked", &UpgradeClass::ButtonClicked);
}

void UpgradeClass::Start() { Refresh(); }

void UpgradeClass::Refresh() {
    m_AmountOfAvailableCoins = Store().GetInt("Coins", 0);
    AbilityLevel = Store().GetInt(UpgradePlayerPrefTag, 1);
    m_UpgradeCost = c_DefaultCost + c_IncreaseCostWithLevelAmount * (AbilityLevel - 1);
    if (costText) costText->text = std::to_string(m_UpgradeCost);
    if (indicatorText) indicatorText->text = IndicatorText + ": " + std::to_string(AbilityLevel);
    const LevelManager* manager = LevelManager::Instance.Get();
    if (ColourImage && manager)
        ColourImage->color = m_AmountOfAvailableCoins < m_UpgradeCost ? manager->CannotUpgradeColour : manager->UpgradeColour;
}

void UpgradeClass::ButtonClicked() {
    // Coins paid at the end of a level refresh only the coin label, so the balance this button
    // showed may be stale: read the store again before checking and deducting.
    Refresh();
    if (m_AmountOfAvailableCoins < m_UpgradeCost) return;
    GetLog().Info("Ability Upgraded!");
    Store().SetInt("Coins", m_AmountOfAvailableCoins - m_UpgradeCost);
    Store().SetInt(UpgradePlayerPrefTag, AbilityLevel + 1);
    if (LevelManager* manager = LevelManager::Instance.Get()) manager->RefreshAbilityLevel(UpgradePlayerPrefTag);
    else GetLog().Error("UpgradeClass: no LevelManager in this scene to refresh the other buttons");
    Refresh();
}

}  // namespace gb
