#pragma once
// Draggable: a UI element that the pointer can pick up and carry. While dragged it follows the
// pointer across its parent's plane, keeping the offset it had from the pointer at the press, and
// lets the pointer through to what lies beneath (through its own fade group, when it has one) so
// that the drop reaches the element under it. Any Draggable is also a drop receiver. Each step is
// logged: "drag begin <name>", "drop <dragged> on <name>", "drag end <name>".
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"

namespace gb {

class Draggable final : public Component {
public:
    // Runtime.
    bool m_dragging = false;
    Vec2 m_offset{0, 0};           // anchored position minus the pointer's point at the press
    bool m_blockedBeforeDrag = true;  // its fade group's blocking, restored at the drag end

    void OnBeginDrag(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnEndDrag(PointerEvent& event) override;
    void OnDrop(PointerEvent& event) override;

private:
    // The screen point on the parent's plane, in the parent's space.
    bool PointerInParent(Vec2 screen, Vec2& local) const;
};

}  // namespace gb
