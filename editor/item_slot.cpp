#include "editor/item_slot.hpp"

#include "editor/drag_drop.hpp"
#include "editor/inventory_item_management.hpp"
#include "editor/sprite_data.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/pointer_event.hpp"
#include "platform/ui/ui_layout.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ItemSlot) {
    cls.Field("theItem", &ItemSlot::theItem);
    cls.Field("c_UseValidation", &ItemSlot::c_UseValidation);
    cls.Field("m_CurrentSlot", &ItemSlot::m_CurrentSlot, FieldRole::Runtime);
    cls.Operation("ClearCurrentSlot", &ItemSlot::ClearCurrentSlot);
}

bool ItemSlot::Accepts(const SceneObject& dragged) const {
    // Only part sprites can lie on a slot: anything else dragged over it (with validation off)
    // would have nobody to take it off again.
    if (!dragged.GetComponent<DragDrop>()) return false;
    return !c_UseValidation || dragged.tag == "SlotItem";
}

void ItemSlot::OnDrop(PointerEvent& event) {
    SceneObject* dragged = event.pointerDrag.Get();
    // 1. A refused drop changes nothing; the drag end sends the part back to its stack.
    if (!dragged || !Accepts(*dragged)) return;
    DragDrop& dropped = *dragged->GetComponent<DragDrop>();
    // 2. The sprite snaps onto the tile: both are children of the grid object.
    SetAnchoredPosition(*dragged, AnchoredPosition(Object()));
    // 3. Tells the drag end, which runs after this, that the part has landed.
    dropped.m_droppedOnSlot = true;
    // 4. A part already lying here goes back to its stack.
    if (theItem) {
        if (InventoryItemManagement* inventory = InventoryItemManagement::Find(*this)) {
            inventory->AddItemBackToStack(theItem);
            inventory->RemoveItemFromGrid(m_CurrentSlot);
        }
        if (SceneObject* displaced = m_CurrentSlot.Get(); displaced && displaced != dragged)
            GetScene().Destroy(*displaced);
    }
    // 5. The dropped part lies here now.
    m_CurrentSlot = *dragged;
    const SpriteData* data = dragged->GetComponent<SpriteData>();
    theItem = data ? data->item : RecordRef<Item>{};
    dropped.SetItemSlot(*this);
}

void ItemSlot::ClearCurrentSlot() {
    theItem = {};
    m_CurrentSlot.Reset();
}

}  // namespace gb
