#include "editor/drag_drop.hpp"

#include "editor/inventory_item_management.hpp"
#include "editor/item_slot.hpp"
#include "editor/sprite_data.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/input.hpp"
#include "platform/services/log.hpp"
#include "util/quillmark_user_interface.hpp"

namespace gb {

GB_REGISTER_COMPONENT(DragDrop) {
    cls.Requires<FadeGroup>();
    cls.Field("c_AlphaOnDrag", &DragDrop::c_AlphaOnDrag);
    cls.Field("m_droppedOnSlot", &DragDrop::m_droppedOnSlot, FieldRole::Runtime);
    cls.Field("rectTransform", &DragDrop::rectTransform, FieldRole::Runtime);
    cls.Field("theCanvasGroup", &DragDrop::theCanvasGroup, FieldRole::Runtime);
    cls.Field("parentCanvas", &DragDrop::parentCanvas, FieldRole::Runtime);
    cls.Field("m_CanvasScale", &DragDrop::m_CanvasScale, FieldRole::Runtime);
    cls.Field("m_DefaultAlpha", &DragDrop::m_DefaultAlpha, FieldRole::Runtime);
    cls.Field("m_NewInstance", &DragDrop::m_NewInstance, FieldRole::Runtime);
    cls.Field("m_CurrentlyLifting", &DragDrop::m_CurrentlyLifting, FieldRole::Runtime);
    cls.Field("m_PreviousSlot", &DragDrop::m_PreviousSlot, FieldRole::Runtime);
    cls.Field("m_MouseOffset", &DragDrop::m_MouseOffset, FieldRole::Runtime);
    cls.Field("m_MainCamera", &DragDrop::m_MainCamera, FieldRole::Runtime);
}

// A disabled DragDrop (the core sprite's) gets no Start, so it does none of this.
void DragDrop::Start() {
    // 1. The rect, the canvas and its scale.
    rectTransform = Object();
    parentCanvas = Quillmark::UserInterface::GetCanvasOfUIElement(Object());
    if (parentCanvas) {
        m_CanvasScale = parentCanvas->scaleFactor;
        // 2. Onto the canvas's depth.
        const Vec3 p = Object().Position();
        Object().SetPosition({p.x, p.y, parentCanvas->Object().Position().z});
    } else {
        GetLog().Error("DragDrop: the part sprite " + Object().Path() + " lies under no canvas");
    }
    // 3. The fade group, its alpha, the camera.
    theCanvasGroup = Object().GetComponent<FadeGroup>();
    if (theCanvasGroup) m_DefaultAlpha = theCanvasGroup->alpha;
    else GetLog().Error("DragDrop: the part sprite " + Object().Path() + " has no FadeGroup");
    m_MainCamera = Camera::Main(GetScene());
    if (!m_MainCamera) GetLog().Error("DragDrop: no main camera to move the part sprite " + Object().Path());
}

void DragDrop::OnPointerDown(PointerEvent&) {}

Vec3 DragDrop::PointerWorldPoint() const {
    const Vec2 pointer = GetInput().PointerPosition();
    return m_MainCamera ? m_MainCamera->ScreenToWorldPoint({pointer, 0.0f}) : Object().Position();
}

void DragDrop::OnBeginDrag(PointerEvent&) {
    // 1. See-through, and letting the drop reach what lies beneath.
    if (theCanvasGroup) {
        theCanvasGroup->alpha = c_AlphaOnDrag;
        theCanvasGroup->blocksRaycasts = false;
    }
    // 2. Not landed yet.
    m_droppedOnSlot = false;
    // 3. Where the pointer holds the sprite.
    m_MouseOffset = Object().Position() - PointerWorldPoint();
    m_MouseOffset.z = 0;
    // 4. Lifted off its slot; the slot is remembered.
    if (m_PreviousSlot) m_PreviousSlot->ClearCurrentSlot();
    // 5, 6. Lifted, and drawn above the tiles and the other sprites.
    m_CurrentlyLifting = true;
    Object().SetAsLastSibling();
    InventoryItemManagement* inventory = InventoryItemManagement::Find(*this);
    // 7. Grid sprites let the drop through to the tiles beneath them.
    if (inventory) inventory->ItemPickedUp();
    // 8. The first drag takes the part from its stack.
    if (m_NewInstance) {
        if (SpriteData* data = Object().GetComponent<SpriteData>()) data->ItemPickedUp();
        m_NewInstance = false;
    }
}

void DragDrop::OnDrag(PointerEvent&) {
    const Vec3 pointer = PointerWorldPoint();
    Object().SetPosition({pointer.x + m_MouseOffset.x, pointer.y + m_MouseOffset.y, Object().Position().z});
}

void DragDrop::OnEndDrag(PointerEvent&) {
    // 1. Back to its own look; it blocks the pointer again.
    if (theCanvasGroup) {
        theCanvasGroup->alpha = m_DefaultAlpha;
        theCanvasGroup->blocksRaycasts = true;
    }
    m_CurrentlyLifting = false;
    InventoryItemManagement* inventory = InventoryItemManagement::Find(*this);
    // 2. Grid sprites block the pointer again.
    if (inventory) inventory->ItemDropped();
    // 3. Landed: on the grid list (once).
    if (m_droppedOnSlot) {
        if (inventory) inventory->AddItemToGrid(Object());
        return;
    }
    // 4. Not taken by any slot: back to its stack.
    if (inventory) {
        const SpriteData* data = Object().GetComponent<SpriteData>();
        inventory->AddItemBackToStack(data ? data->item : RecordRef<Item>{});
        inventory->RemoveItemFromGrid(Object());
    }
    GetScene().Destroy(Object());
}

void DragDrop::SetItemSlot(ItemSlot& theSlot) { m_PreviousSlot = theSlot; }

}  // namespace gb
