#pragma once
// BudgetControl: the budget of the attempt and what the parts taken from the stacks cost. The
// budget is worked out once, on creation; the spend is shown every frame of the build phase, in
// the good colour while it stays within the budget and in the bad one beyond it. It only informs:
// nothing refuses a part or the fight when the spend is over.
#include "editor/inventory_preset.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class InventoryItemManagement;
class TextLabel;

class BudgetControl final : public Component {
public:
    // Configured in the level data.
    Ref<TextLabel> c_BudgetText;
    Ref<TextLabel> c_CurrentSpendText;
    Rgba c_GoodColour;
    Rgba c_BadColour;
    // Runtime.
    float m_CurrentSpend = 0;
    float m_Budget = 0;
    RecordRef<InventoryPreset> m_StaticPreset;  // the authored preset in play
    // The working copy of that preset: the inventory owns it (its Items) and changes its
    // quantities; the spend is read from it every frame.
    Ref<InventoryItemManagement> m_InstancePreset;

    void Update() override;

    // Records both presets and adds BudgetMultiplier x the authored value of every stack to the
    // budget. Called once, on creation.
    void CalculateBudget(RecordRef<InventoryPreset> StaticPreset, Ref<InventoryItemManagement> InstancePreset,
                         float BudgetMultiplier);

private:
    float Spend() const;
};

}  // namespace gb
