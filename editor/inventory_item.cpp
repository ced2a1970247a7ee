/*
 * Registers a stack's part and quantity as fields by name, neither marked Runtime.
 */
#include "editor/inventory_item.hpp"

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_RECORD(InventoryItem) {
    cls.Field("DisplayItem", &InventoryItem::DisplayItem);
    cls.Field("ItemQuanity", &InventoryItem::ItemQuanity);
}

}  // namespace gb
