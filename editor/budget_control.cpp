#include "editor/budget_control.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/inventory_item_management.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/math/rounding.hpp"
#include "platform/ui/text_label.hpp"

namespace gb {

GB_REGISTER_COMPONENT(BudgetControl) {
    cls.Field("c_BudgetText", &BudgetControl::c_BudgetText);
    cls.Field("c_CurrentSpendText", &BudgetControl::c_CurrentSpendText);
    cls.Field("c_GoodColour", &BudgetControl::c_GoodColour);
    cls.Field("c_BadColour", &BudgetControl::c_BadColour);
    cls.Field("m_CurrentSpend", &BudgetControl::m_CurrentSpend, FieldRole::Runtime);
    cls.Field("m_Budget", &BudgetControl::m_Budget, FieldRole::Runtime);
    cls.Field("m_StaticPreset", &BudgetControl::m_StaticPreset, FieldRole::Runtime);
    cls.Field("m_InstancePreset", &BudgetControl::m_InstancePreset, FieldRole::Runtime);
}

void BudgetControl::CalculateBudget(RecordRef<InventoryPreset> StaticPreset,
                                    Ref<InventoryItemManagement> InstancePreset, float BudgetMultiplier) {
    // 1. Both presets.
    m_StaticPreset = StaticPreset;
    m_InstancePreset = InstancePreset;
    // 2. The authored value of every stack.
    if (m_StaticPreset)
        for (const InventoryItem& stack : m_StaticPreset->Components)
            m_Budget += static_cast<float>(stack.GetItemValue()) * static_cast<float>(stack.ItemQuanity);
    // 3. Scaled by the attempt's multiplier.
    m_Budget *= BudgetMultiplier;
}

// Parts missing from the working stacks, at the authored price: a part counts from the moment its
// drag begins, keeps counting on the grid and stops once it is back on its stack.
float BudgetControl::Spend() const {
    const auto& authored = m_StaticPreset->Components;
    const auto& working = m_InstancePreset->Items;
    float spend = 0;
    for (size_t i = 0; i < std::min(authored.size(), working.size()); ++i)
        spend += static_cast<float>(std::abs(authored[i].ItemQuanity - working[i].ItemQuanity) *
                                    authored[i].GetItemValue());
    return spend;
}

void BudgetControl::Update() {
    if (!m_StaticPreset || !m_InstancePreset) return;
    // 1, 2. The spend.
    m_CurrentSpend = Spend();
    // 3. Both texts, in whole numbers with halves to even.
    if (c_BudgetText) c_BudgetText->text = "Budget: $" + std::to_string(RoundHalfEvenToInt(m_Budget));
    if (!c_CurrentSpendText) return;
    c_CurrentSpendText->text = "$" + std::to_string(RoundHalfEvenToInt(m_CurrentSpend));
    // 4. Within the budget or beyond it, on the unrounded values.
    c_CurrentSpendText->color = m_CurrentSpend <= m_Budget ? c_GoodColour : c_BadColour;
}

}  // namespace gb
