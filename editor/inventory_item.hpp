#pragma once
// InventoryItem: one stack of the inventory, a part with a quantity. A plain value owned by the
// array that holds it: a preset's working copy holds its own InventoryItems, whose quantities the
// inventory changes, while the Item they name stays the shared catalogue record.
#include "editor/item.hpp"
#include "platform/scene/level_refs.hpp"

namespace gb {

struct InventoryItem final : Record {
    RecordRef<Item> DisplayItem;
    int ItemQuanity = 0;

    // The price of one part of this stack (not times the quantity); 0 for a stack that names no
    // part, which level data may leave out.
    int GetItemValue() const { return DisplayItem ? DisplayItem->Value : 0; }
};

}  // namespace gb
