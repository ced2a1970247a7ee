#pragma once
// PointerEvent: what the UI event system tells a pointer handler. One event object follows the
// primary pointer from its press to its release; handlers read it during the call and keep
// nothing of it but the references it names.
#include "platform/math/math_types.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

struct PointerEvent {
    Vec2 position{0, 0};       // screen pixels, origin bottom-left, y up
    Vec2 delta{0, 0};          // movement since the previous frame
    Vec2 pressPosition{0, 0};  // where the pointer went down
    // The object whose handler took the press (its pointer-down receiver, or failing that its
    // click receiver); empty once a drag has begun.
    Ref<SceneObject> pointerPress;
    // The object being dragged: the receiver of drag events, named to the drop receiver.
    Ref<SceneObject> pointerDrag;
    // The topmost UI target under the pointer in this frame.
    Ref<SceneObject> objectUnderPointer;
    bool dragging = false;
    // A handler may mark the event used; it is cleared before each delivery.
    bool used = false;

    void Use() { used = true; }
};

}  // namespace gb
