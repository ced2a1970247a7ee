#pragma once
// Which pointer handlers a component has, and delivery of one pointer event to an object.
// The scene's hook mask says only whether a class overrides any pointer handler; an event
// bubbles up the hierarchy to the nearest object that handles that very event, so the event
// system needs to know which ones.
#include <cstdint>

#include "platform/scene/component.hpp"

namespace gb {

class SceneObject;

enum PointerHandler : uint8_t {
    kOnPointerDown = 1u << 0,
    kOnPointerUp = 1u << 1,
    kOnPointerClick = 1u << 2,
    kOnBeginDrag = 1u << 3,
    kOnDrag = 1u << 4,
    kOnEndDrag = 1u << 5,
    kOnDrop = 1u << 6,
};

// The pointer handlers the component's class overrides, as PointerHandler bits. Worked out once
// per class.
uint8_t PointerHandlersOf(const Component& component);

// Whether an enabled component on the object has any of the `handlers` (PointerHandler bits).
bool HandlesPointerEvent(const SceneObject& object, uint8_t handlers);
// The object itself or its nearest ancestor that has any of the handlers; null when none does.
SceneObject* FindPointerReceiver(SceneObject* object, uint8_t handlers);
// Calls the handler on every enabled component of the object that has it, in component order.
void SendPointerEvent(SceneObject& object, PointerHandler handler, PointerEvent& event);

}  // namespace gb
