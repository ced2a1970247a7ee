#pragma once
// InventoryPreset: the offer of one level, listed in the level data's "presets" section and named
// "preset:<id>": its stacks, left to right, and the pre-built sections that stand in the scene
// before the player builds anything, paired by index with their world positions.
//
// Ownership: the authored preset is shared level data and never changes. A level plays on a
// working copy (WorkingCopy) whose stacks are its own values; the Items, templates and positions
// it names are still the shared ones. The budget measures the spend as the difference between
// the authored quantities and the working ones.
#include <vector>

#include "editor/inventory_item.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/math/math_types.hpp"

namespace gb {

struct InventoryPreset final : Record {
    static constexpr const char* kSection = "presets";
    static constexpr const char* kPrefix = "preset";

    std::vector<InventoryItem> Components;
    std::vector<TemplateRef> StartingObjects;
    std::vector<Vec3> ObjectPositions;

    // A new preset with its own copies of the stacks, naming the same parts, templates and
    // positions. Quantities changed in the copy leave this preset as authored.
    InventoryPreset WorkingCopy() const { return *this; }
};

}  // namespace gb
