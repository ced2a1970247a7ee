#pragma once
// UpgradeClass: one ability's upgrade button. It shows the ability's stored level and the price
// of the next one, coloured by whether the coin balance covers it, and buys the level on a press.
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class TextLabel;
class UiImage;

class UpgradeClass final : public Component {
public:
    // Configured in the level data.
    Ref<UiImage> ColourImage;
    Ref<TextLabel> costText;
    Ref<TextLabel> indicatorText;
    std::string IndicatorText;
    int c_DefaultCost = 10;
    int c_IncreaseCostWithLevelAmount = 5;
    std::string UpgradePlayerPrefTag;
    // Runtime: what the last Refresh read.
    int AbilityLevel = 0;
    int m_AmountOfAvailableCoins = 0;
    int m_UpgradeCost = 0;

    void Start() override;
    void Refresh();
    // Bound to the button's press in the level data.
    void ButtonClicked();

private:
    // The price of the level after `abilityLevel`, held to 0 .. the int range.
    int Price(int abilityLevel) const;
    // The balance read last covers the price, and there is a next level to buy.
    bool CanBuy() const;
};

}  // namespace gb
