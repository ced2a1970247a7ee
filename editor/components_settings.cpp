#include "editor/components_settings.hpp"

#include <string>

#include "editor/budget_control.hpp"
#include "editor/inventory_item_management.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "platform/services/settings_store.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ComponentsSettings) {
    cls.Field("DifferentPresets", &ComponentsSettings::DifferentPresets);
    cls.Field("theInventoryManager", &ComponentsSettings::theInventoryManager);
    cls.Field("theBudgetController", &ComponentsSettings::theBudgetController);
    cls.Field("c_MinBudgetMultiplier", &ComponentsSettings::c_MinBudgetMultiplier);
    cls.Field("c_MaxBudgetMultiplier", &ComponentsSettings::c_MaxBudgetMultiplier);
    cls.Field("OverrideIndex", &ComponentsSettings::OverrideIndex);
    cls.Field("c_isOverriding", &ComponentsSettings::c_isOverriding);
    cls.Field("m_BudgetMultiplier", &ComponentsSettings::m_BudgetMultiplier, FieldRole::Runtime);
    cls.Field("m_ChosenPreset", &ComponentsSettings::m_ChosenPreset, FieldRole::Runtime);
    cls.Field("m_ChosenIndex", &ComponentsSettings::m_ChosenIndex, FieldRole::Runtime);
    cls.Operation("SaveLevelForNextTime", &ComponentsSettings::SaveLevelForNextTime);
}

namespace {
constexpr const char* kLevelOverrideKey = "LevelOverride";
constexpr const char* kPresetIndexKey = "InventoryPresetIndex";
constexpr const char* kMultiplierKey = "OverrideBudgetMultiplier";
}  // namespace

void ComponentsSettings::Awake() {
    // 1, 2. The preset index and the multiplier: saved for this creation, or drawn.
    const int k = Store().GetInt(kLevelOverrideKey, 0) == 1 ? RestoreSavedChoice() : DrawChoice();
    if (!IsPresetIndex(k)) {
        // Only a level without presets gets here: there is nothing to offer.
        GetLog().Error("ComponentsSettings: the level has no inventory presets; the inventory stays empty");
        HandOver({});
        return;
    }
    // 3. The preset of this attempt.
    m_ChosenPreset = DifferentPresets[static_cast<size_t>(k)];
    m_ChosenIndex = k;
    // 4. The preset in play: the chosen one, or the forced one while overriding.
    RecordRef<InventoryPreset> played = m_ChosenPreset;
    if (c_isOverriding) {
        if (IsPresetIndex(OverrideIndex)) played = DifferentPresets[static_cast<size_t>(OverrideIndex)];
        else GetLog().Error("Random inventory set as the override index is out of range!");
    }
    // 5-7. Its working copy to the inventory, and the budget.
    HandOver(played);
}

int ComponentsSettings::RestoreSavedChoice() {
    int k = Store().GetInt(kPresetIndexKey, 0);
    m_BudgetMultiplier = Store().GetFloat(kMultiplierKey, 0.0f);
    Store().SetInt(kLevelOverrideKey, 0);
    // A saved index the preset list no longer has (the level data changed since the save) would
    // index past the list: the saved multiplier stays and the preset is drawn afresh.
    if (!IsPresetIndex(k) && !DifferentPresets.empty()) {
        GetLog().Error("ComponentsSettings: the saved InventoryPresetIndex " + std::to_string(k) + " is outside the " +
                       std::to_string(DifferentPresets.size()) + " presets; a preset is drawn instead");
        k = GetRandom().Range(0, static_cast<int>(DifferentPresets.size()));
    }
    return k;
}

int ComponentsSettings::DrawChoice() {
    m_BudgetMultiplier = GetRandom().Range(c_MinBudgetMultiplier, c_MaxBudgetMultiplier);
    return GetRandom().Range(0, static_cast<int>(DifferentPresets.size()));
}

void ComponentsSettings::HandOver(RecordRef<InventoryPreset> preset) {
    if (!theInventoryManager || !theBudgetController) {
        GetLog().Error("ComponentsSettings: theInventoryManager and theBudgetController must be set");
        return;
    }
    if (!preset) {
        if (!DifferentPresets.empty())
            GetLog().Error("ComponentsSettings: the preset in play is null in DifferentPresets");
        theInventoryManager->SetInventory({}, {}, {});
        return;
    }
    // 5. The working copy: its own stacks, the same parts, templates and positions.
    const InventoryPreset workingCopy = preset->WorkingCopy();
    // 6. The inventory owns it from here on.
    theInventoryManager->SetInventory(workingCopy.Components, workingCopy.StartingObjects, workingCopy.ObjectPositions);
    // 7. The budget compares the authored preset with the inventory's working copy.
    theBudgetController->CalculateBudget(preset, theInventoryManager, m_BudgetMultiplier);
}

void ComponentsSettings::SaveLevelForNextTime() {
    Store().SetInt(kLevelOverrideKey, 1);
    Store().SetInt(kPresetIndexKey, m_ChosenIndex);
    Store().SetFloat(kMultiplierKey, m_BudgetMultiplier);
}

}  // namespace gb
