#include "platform/ui/pointer_handlers.hpp"

#include <unordered_map>

#include "platform/data/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/pointer_event.hpp"

namespace gb {

namespace {

using HandlerMember = void (Component::*)(PointerEvent&);
using HandlerFunction = void (*)(Component*, PointerEvent&);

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

// The function a virtual handler resolves to for this object. g++ (the one compiler this game
// builds with) turns a member function bound to an object into the address its vtable holds;
// comparing that with Component's own empty handler tells an override apart.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
HandlerFunction Resolve(Component& object, HandlerMember member) {
    return reinterpret_cast<HandlerFunction>(object.*member);
}
#pragma GCC diagnostic pop

uint8_t ComputeHandlers(Component& component) {
    Component plain;
    uint8_t mask = 0;
    for (const HandlerEntry& h : kHandlers)
        if (Resolve(component, h.member) != Resolve(plain, h.member)) mask |= h.bit;
    return mask;
}

HandlerMember MemberOf(PointerHandler handler) {
    for (const HandlerEntry& h : kHandlers)
        if (h.bit == handler) return h.member;
    return nullptr;
}

bool Receives(const Component& c, uint8_t handlers) {
    return (c.HookMask() & kHookPointer) && c.IsActiveAndEnabled() && (PointerHandlersOf(c) & handlers);
}

}  // namespace

uint8_t PointerHandlersOf(const Component& component) {
    if (!(component.HookMask() & kHookPointer)) return 0;
    static std::unordered_map<const ClassInfo*, uint8_t> byClass;
    auto [it, added] = byClass.try_emplace(&component.Class(), 0);
    if (added) it->second = ComputeHandlers(const_cast<Component&>(component));
    return it->second;
}

bool HandlesPointerEvent(const SceneObject& object, uint8_t handlers) {
    for (const auto& c : object.Components())
        if (Receives(*c, handlers)) return true;
    return false;
}

SceneObject* FindPointerReceiver(SceneObject* object, uint8_t handlers) {
    for (SceneObject* o = object; o; o = o->Parent())
        if (HandlesPointerEvent(*o, handlers)) return o;
    return nullptr;
}

void SendPointerEvent(SceneObject& object, PointerHandler handler, PointerEvent& event) {
    const HandlerMember member = MemberOf(handler);
    // A handler may add components to the object; those wait for the next event.
    const size_t count = object.Components().size();
    for (size_t i = 0; i < count && i < object.Components().size(); ++i) {
        Component& c = *object.Components()[i];
        if (!Receives(c, handler)) continue;
        event.used = false;
        (c.*member)(event);
    }
}

}  // namespace gb
