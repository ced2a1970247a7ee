#pragma once
// Which pointer handlers a component has, and delivery of one pointer event to an object. An
// event bubbles up the hierarchy to the nearest object that handles that very event; the class's
// hook mask, worked out at compile time, has one bit per handler.
#include <cstdint>

#include "platform/scene/component.hpp"

namespace gb {

class SceneObject;

// The hook mask's pointer bits, shifted down to the low byte.
enum PointerHandler : uint8_t {
    kOnPointerDown = kHookPointerDown >> kPointerHookShift,
    kOnPointerUp = kHookPointerUp >> kPointerHookShift,
    kOnPointerClick = kHookPointerClick >> kPointerHookShift,
    kOnBeginDrag = kHookBeginDrag >> kPointerHookShift,
    kOnDrag = kHookDrag >> kPointerHookShift,
    kOnEndDrag = kHookEndDrag >> kPointerHookShift,
    kOnDrop = kHookDrop >> kPointerHookShift,
};

// The pointer handlers the component's class overrides, as PointerHandler bits.
inline uint8_t PointerHandlersOf(const Component& component) {
    return static_cast<uint8_t>((component.HookMask() & kHookPointer) >> kPointerHookShift);
}

// Whether an enabled component on the object has any of the `handlers` (PointerHandler bits).
bool HandlesPointerEvent(const SceneObject& object, uint8_t handlers);
// The object itself or its nearest ancestor that has any of the handlers; null when none does.
SceneObject* FindPointerReceiver(SceneObject* object, uint8_t handlers);
// Calls the handler on every enabled component of the object that has it, in component order.
void SendPointerEvent(SceneObject& object, PointerHandler handler, PointerEvent& event);

}  // namespace gb
