/*
 * Carries an element by its anchored position, in the plane of its parent. The drag begin stores
 * an offset and opens the element's fade group to the pointer, each drag step adds the offset to
 * the pointer's point, and the drag end puts the group back. Begin and end must therefore come in
 * pairs.
 */
#include "platform/ui/draggable.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/pointer_event.hpp"
#include "platform/ui/ui_layout.hpp"

namespace gb {

GB_REGISTER_COMPONENT(Draggable) {
    cls.Field("m_dragging", &Draggable::m_dragging, FieldRole::Runtime);
    cls.Field("m_offset", &Draggable::m_offset, FieldRole::Runtime);
    cls.Field("m_blockedBeforeDrag", &Draggable::m_blockedBeforeDrag, FieldRole::Runtime);
}

bool Draggable::PointerInParent(Vec2 screen, Vec2& local) const {
    // Fails without a parent or a canvas, and for an element on the root canvas object itself,
    // whose parent lies outside that canvas.
    const SceneObject* parent = Object().Parent();
    const Canvas* canvas = Canvas::RootOf(Object());
    return parent && canvas && parent->IsChildOf(canvas->Object()) && canvas->ScreenToLocalPoint(*parent, screen, local);
}

void Draggable::OnBeginDrag(PointerEvent& event) {
    GetLog().Info("drag begin " + Object().name);
    m_dragging = true;
    Vec2 pressed;
    // Measured from the press and not the current position, so the distance moved before the drag
    // began is not lost. Anchored (100, 50) pressed at (90, 45) gives (10, 5).
    m_offset = PointerInParent(event.pressPosition, pressed) ? AnchoredPosition(Object()) - pressed : Vec2{0, 0};
    if (FadeGroup* group = Object().GetComponent<FadeGroup>()) {
        // The old value is kept because the group may already have let the pointer through.
        m_blockedBeforeDrag = group->blocksRaycasts;
        group->blocksRaycasts = false;
    }
}

void Draggable::OnDrag(PointerEvent& event) {
    Vec2 pointer;
    if (PointerInParent(event.position, pointer)) SetAnchoredPosition(Object(), pointer + m_offset);
}

void Draggable::OnEndDrag(PointerEvent&) {
    GetLog().Info("drag end " + Object().name);
    m_dragging = false;
    if (FadeGroup* group = Object().GetComponent<FadeGroup>()) group->blocksRaycasts = m_blockedBeforeDrag;
}

void Draggable::OnDrop(PointerEvent& event) {
    const SceneObject* dragged = event.pointerDrag.Get();
    GetLog().Info("drop " + (dragged ? dragged->name : std::string("nothing")) + " on " + Object().name);
}

}  // namespace gb
