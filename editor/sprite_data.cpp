/*
 * Registers a part sprite's fields and its pick-up operation, which passes the sprite's item on to
 * the inventory.
 */
#include "editor/sprite_data.hpp"

#include "editor/inventory_item_management.hpp"
#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_COMPONENT(SpriteData) {
    cls.Field("item", &SpriteData::item);
    cls.Field("actualObject", &SpriteData::actualObject);
    cls.Operation("ItemPickedUp", &SpriteData::ItemPickedUp);
}

void SpriteData::ItemPickedUp() {
    // When no inventory is found, the pick-up leaves the stacks unchanged.
    if (InventoryItemManagement* inventory = InventoryItemManagement::Find(*this))
        inventory->ItemRemovedFromStack(item);
}

}  // namespace gb
