#pragma once
// ComponentsSettings: picks the attempt's preset and budget multiplier when the scene is created
// (at random, or once from values saved by SaveLevelForNextTime), hands a working copy of the
// preset to the inventory and has the budget worked out. It runs on creation, so the inventory
// has its stacks before it lays them out on the first frame.
#include <vector>

#include "editor/inventory_preset.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class BudgetControl;
class InventoryItemManagement;

class ComponentsSettings final : public Component {
public:
    // Configured in the level data.
    std::vector<RecordRef<InventoryPreset>> DifferentPresets;
    Ref<InventoryItemManagement> theInventoryManager;
    Ref<BudgetControl> theBudgetController;
    float c_MinBudgetMultiplier = 0.3f;
    float c_MaxBudgetMultiplier = 0.8f;
    int OverrideIndex = 0;
    bool c_isOverriding = false;
    // Runtime.
    float m_BudgetMultiplier = 0;
    RecordRef<InventoryPreset> m_ChosenPreset;  // drawn or restored, before any override
    int m_ChosenIndex = 0;

    void Awake() override;

    RecordRef<InventoryPreset> GetInventoryPreset() const { return m_ChosenPreset; }
    float GetBudgetMultiplier() const { return m_BudgetMultiplier; }
    // Makes the next creation of the level reuse this attempt's preset and multiplier, once.
    void SaveLevelForNextTime();

private:
    bool IsPresetIndex(int index) const { return index >= 0 && index < static_cast<int>(DifferentPresets.size()); }
    int RestoreSavedChoice();
    int DrawChoice();
    void HandOver(RecordRef<InventoryPreset> preset);
};

}  // namespace gb
