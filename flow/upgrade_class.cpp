#include "flow/upgrade_class.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "flow/level_manager.hpp"
#include "flow/stored_int.hpp"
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
    m_AmountOfAvailableCoins = kStoredCoins.Read(Store(), GetLog());
    AbilityLevel = StoredAbilityLevel(UpgradePlayerPrefTag).Read(Store(), GetLog());
    m_UpgradeCost = Price(AbilityLevel);
    if (costText) costText->text = std::to_string(m_UpgradeCost);
    if (indicatorText) indicatorText->text = IndicatorText + ": " + std::to_string(AbilityLevel);
    const LevelManager* manager = LevelManager::Instance.Get();
    if (ColourImage && manager)
        ColourImage->color = CanBuy() ? manager->UpgradeColour : manager->CannotUpgradeColour;
}

int UpgradeClass::Price(int abilityLevel) const {
    // In 64 bits, where configured prices of any int cannot overflow; a price never goes below 0,
    // so that a purchase never pays the player.
    const int64_t price = int64_t{c_DefaultCost} + int64_t{c_IncreaseCostWithLevelAmount} * (int64_t{abilityLevel} - 1);
    return static_cast<int>(std::clamp<int64_t>(price, 0, INT_MAX));
}

bool UpgradeClass::CanBuy() const {
    // At the top level there is no next level to buy, and paying for one would take the coins for
    // nothing.
    return m_AmountOfAvailableCoins >= m_UpgradeCost && AbilityLevel < StoredAbilityLevel(UpgradePlayerPrefTag).Max();
}

void UpgradeClass::ButtonClicked() {
    // Coins paid at the end of a level refresh only the coin label, so the balance this button
    // showed may be stale: read the store again before checking and deducting.
    Refresh();
    if (!CanBuy()) return;
    GetLog().Info("Ability Upgraded!");
    kStoredCoins.Write(Store(), int64_t{m_AmountOfAvailableCoins} - m_UpgradeCost);
    StoredAbilityLevel(UpgradePlayerPrefTag).Write(Store(), int64_t{AbilityLevel} + 1);
    if (LevelManager* manager = LevelManager::Instance.Get()) manager->RefreshAbilityLevel(UpgradePlayerPrefTag);
    else GetLog().Error("UpgradeClass: no LevelManager in this scene to refresh the other buttons");
    Refresh();
}

}  // namespace gb
