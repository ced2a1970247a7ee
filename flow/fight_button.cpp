/*
 * Sets the fight control's visibility in each late update from a runtime flag and the inventory's
 * answer about the grid.
 */
#include "flow/fight_button.hpp"

#include "editor/inventory_item_management.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

GB_REGISTER_COMPONENT(FightButton) {
    cls.Field("c_FightButton", &FightButton::c_FightButton);
    cls.Field("m_isPlaying", &FightButton::m_isPlaying, FieldRole::Runtime);
}

void FightButton::LateUpdate() {
    if (!c_FightButton) return;
    const InventoryItemManagement* inventory = InventoryItemManagement::Instance.Get();
    // Without an inventory the control is hidden, and the short circuit avoids a null call.
    c_FightButton->SetActive(m_isPlaying && inventory && inventory->AreItemsOnGrid());
}

}  // namespace gb
