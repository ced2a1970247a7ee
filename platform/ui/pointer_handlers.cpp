/*
 * Finds which object receives a pointer event and calls the handler on its components. Search and
 * delivery share the Receives test, so both apply the same conditions to a component.
 */
#include "platform/ui/pointer_handlers.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/pointer_event.hpp"

namespace gb {

namespace {

using HandlerMember = void (Component::*)(PointerEvent&);
struct HandlerEntry {
    PointerHandler bit;
    HandlerMember member;
};

constexpr HandlerEntry kHandlers[] = {
    {kOnPointerDown, &Component::OnPointerDown}, {kOnPointerUp, &Component::OnPointerUp},
    {kOnPointerClick, &Component::OnPointerClick}, {kOnBeginDrag, &Component::OnBeginDrag},
    {kOnDrag, &Component::OnDrag}, {kOnEndDrag, &Component::OnEndDrag},
    {kOnDrop, &Component::OnDrop},
};

// Expects exactly one bit; a combination of bits matches no entry and gives null.
HandlerMember MemberOf(PointerHandler handler) {
    for (const HandlerEntry& h : kHandlers)
        if (h.bit == handler) return h.member;
    return nullptr;
}

bool Receives(const Component& c, uint8_t handlers) {
    // Active state is part of the test, so a disabled component lets the search go on to the
    // parent.
    return (c.HookMask() & kHookPointer) && c.IsActiveAndEnabled() && (PointerHandlersOf(c) & handlers);
}

}  // namespace

bool HandlesPointerEvent(const SceneObject& object, uint8_t handlers) {
    for (const auto& c : object.Components())
        if (Receives(*c, handlers)) return true;
    return false;
}

SceneObject* FindPointerReceiver(SceneObject* object, uint8_t handlers) {
    // With several bits the nearest object having any one of them wins. A null start gives null.
    for (SceneObject* o = object; o; o = o->Parent())
        if (HandlesPointerEvent(*o, handlers)) return o;
    return nullptr;
}

void SendPointerEvent(SceneObject& object, PointerHandler handler, PointerEvent& event) {
    const HandlerMember member = MemberOf(handler);
    // A handler may add components to the object; those wait for the next event.
    const size_t count = object.Components().size();
    // The size is read again each round because a handler may also remove components, and Receives
    // is asked again because it may disable them.
    for (size_t i = 0; i < count && i < object.Components().size(); ++i) {
        Component& c = *object.Components()[i];
        if (!Receives(c, handler)) continue;
        event.used = false;
        (c.*member)(event);
    }
}

}  // namespace gb
