/*
 * Registers the preset's three fields for the level data and attaches a check that warns when two
 * stacks of one preset name the same item record.
 */
#include "editor/inventory_preset.hpp"

#include <unordered_map>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/level_check.hpp"

namespace gb {

namespace {
// One part in two stacks: every take lowers both quantities and the spend counts the part twice.
void CheckStacks(const InventoryPreset& preset, LevelCheck& check) {
    std::unordered_map<const Item*, size_t> firstStack;
    for (size_t i = 0; i < preset.Components.size(); ++i) {
        const RecordRef<Item>& item = preset.Components[i].DisplayItem;
        // A stack without an item has no record to compare, and two of them would otherwise match
        // as duplicates.
        if (!item) continue;
        // An existing entry stays as it is, so repeats are reported against the first stack: one
        // item at 0, 2 and 5 warns at 2 and 5, both naming 0.
        const auto [first, isNew] = firstStack.emplace(item.record, i);
        if (isNew) continue;
        check.Warning("Components[" + std::to_string(i) + "]",
                      "the item \"" + item->recordId + "\" is in stack " + std::to_string(first->second) +
                          " too: every take lowers both quantities and the spend counts the part twice");
    }
}
}  // namespace

GB_REGISTER_RECORD(InventoryPreset) {
    cls.Validate(&CheckStacks);
    cls.Field("Components", &InventoryPreset::Components);
    cls.Field("StartingObjects", &InventoryPreset::StartingObjects);
    cls.Field("ObjectPositions", &InventoryPreset::ObjectPositions);
}

}  // namespace gb
