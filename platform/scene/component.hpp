#pragma once
// Component: the base of every behaviour. A class overrides the hooks it needs; the scene keeps
// one dispatch list per per-frame hook holding only the components whose class overrides it, so
// a hook a class leaves alone costs nothing per frame.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/routine/frame_routine.hpp"
#include "platform/scene/handle_table.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class SceneObject;
class Scene;
class ClassInfo;
class Log;
class Random;
class SettingsStore;
class Analytics;
class Input;
struct GameTime;
struct Collision;
class Collider;
struct PointerEvent;
class Component;

// What walks over many components read of a component's class (GetComponent, the physics
// world's passes, the scene's hook lists): the front of its ClassInfo. A component points at it
// and keeps only the hook mask, the most read, in its own header.
struct ClassKeys {
    const void* typeKey = nullptr;  // detail::kTypeKey of the type
    uint32_t hookMask = 0;
};

namespace detail {
// One address per C++ type: the key of a component's exact type, which a final class's
// GetComponent compares instead of casting.
template <class T>
inline constexpr char kTypeKey = 0;
// Gives a component made from a registered class its class before it joins an object, so that
// prototypes read from level data know their class too.
void BindClass(Component& component, const ClassInfo& cls);
// Blocks of at least `size` bytes, 64-byte aligned, from per-size pools that keep freed blocks
// for the next allocation of that size (heap blocks of their own under AddressSanitizer).
// Components, scene objects and the physics world's records are made from them, so that making
// and destroying them during play does not go to the heap.
void* PoolAllocate(std::size_t size);
void PoolFree(void* p, std::size_t size) noexcept;
// Makes sure `blocks` more blocks of this size can be had without going to the heap.
void PoolReserve(std::size_t size, std::size_t blocks);
}  // namespace detail

enum HookBit : uint32_t {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookCollisionEnter = 1u << 3,
    kHookTriggerEnter = 1u << 4,
    // One bit per UI pointer handler, in this order, from kPointerHookShift up.
    kHookPointerDown = 1u << 5,
    kHookPointerUp = 1u << 6,
    kHookPointerClick = 1u << 7,
    kHookBeginDrag = 1u << 8,
    kHookDrag = 1u << 9,
    kHookEndDrag = 1u << 10,
    kHookDrop = 1u << 11,
    kHookPointer = 0x7Fu << 5,  // any of the pointer handlers
    // Not a hook: the class is one the physics world keeps records of (it declares
    // `kPhysicsRole`), so that walks over many objects' components pass the others by. Only
    // Collider (with its kinds) and PhysicsBody declare it, and the world relies on that.
    kRolePhysics = 1u << 12,
};
inline constexpr uint32_t kPointerHookShift = 5;

// A cache line each: components are allocated one by one between objects and vector blocks,
// and the dispatch loop reads the vtable pointer, `m_runnable` and the class's first fields,
// which alignment keeps on the one line the call touches anyway. The header takes 48 bytes of
// it, so that a class's first fields share the line.
class alignas(64) Component : public HandleOwner {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Components of one size come from one pool of contiguous blocks, so that a hook list of a
    // class walks memory in allocation order instead of hopping between objects' allocations.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept;

    // Lifecycle hooks, in the order the scene calls them.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    // UI pointer handlers; the event system delivers them to components on the target object.
    virtual void OnPointerDown(PointerEvent&) {}
    virtual void OnPointerUp(PointerEvent&) {}
    virtual void OnPointerClick(PointerEvent&) {}
    virtual void OnBeginDrag(PointerEvent&) {}
    virtual void OnDrag(PointerEvent&) {}
    virtual void OnEndDrag(PointerEvent&) {}
    virtual void OnDrop(PointerEvent&) {}
    // Runs once when the component is removed at the end of a frame (not at scene teardown).
    virtual void OnDestroy() {}

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Takes the component out of the per-frame Update while it has nothing to do there (an arrow
    // at rest, a section not burning), and back in: the frame then walks only the components
    // that work, not every one to hear that it has nothing to do. Those that run keep their
    // order of joining the scene. A change made during the Update pass takes effect from the
    // next pass. On by default; unlike SetEnabled, it touches no other hook.
    void SetUpdating(bool on);
    bool Updating() const { return m_updating; }
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    SceneObject& Object() const { return *m_object; }
    Scene& GetScene() const;
    const ClassInfo& Class() const;
    // The key of its exact C++ type (detail::kTypeKey), as its class says.
    const void* TypeKey() const { return m_class->typeKey; }
    uint32_t HookMask() const { return m_hookMask; }
    bool HasStarted() const { return m_started; }

    // Services of the scene this component lives in.
    Log& GetLog() const;
    Random& GetRandom() const;
    SettingsStore& Store() const;
    Analytics& GetAnalytics() const;
    Input& GetInput() const;
    const GameTime& Time() const;

    // Routines run in scaled time and stop when this component is destroyed or its object is
    // deactivated. The first step runs inside this call.
    RoutineId StartRoutine(FrameRoutine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Calls the named public operation of this component after `seconds` of scaled time.
    void Invoke(std::string_view operation, float seconds);
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

private:
    friend class Scene;
    friend class SceneObject;
    friend void detail::BindClass(Component&, const ClassInfo&);
    SceneObject* m_object = nullptr;
    const ClassKeys* m_class = &kUnbound;  // its ClassInfo once bound
    uint32_t m_hookMask = 0;               // its class's
    // Started, enabled and on an object that is active in the hierarchy: what the per-frame
    // dispatch tests, kept as one flag on the vtable pointer's line.
    bool m_runnable = false;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_destroyed = false;  // marked for the end-of-frame sweep
    bool m_dead = false;       // being removed by the sweep
    bool m_inScene = false;
    bool m_updating = true;
    uint32_t m_joinOrder = 0;  // the scene's count of components when it joined: Update order
    void RefreshRunnable();

    static constexpr ClassKeys kUnbound{};  // no type, no hooks: a component not yet bound
};

// Which per-frame hooks a class overrides, decided at compile time: `&T::Update` names the
// nearest declaration, which is Component's own unless T or a base between overrides it.
template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t mask = 0;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        mask |= kHookCollisionEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) mask |= kHookTriggerEnter;
    using P = void (Component::*)(PointerEvent&);
    if (!std::is_same_v<decltype(&T::OnPointerDown), P>) mask |= kHookPointerDown;
    if (!std::is_same_v<decltype(&T::OnPointerUp), P>) mask |= kHookPointerUp;
    if (!std::is_same_v<decltype(&T::OnPointerClick), P>) mask |= kHookPointerClick;
    if (!std::is_same_v<decltype(&T::OnBeginDrag), P>) mask |= kHookBeginDrag;
    if (!std::is_same_v<decltype(&T::OnDrag), P>) mask |= kHookDrag;
    if (!std::is_same_v<decltype(&T::OnEndDrag), P>) mask |= kHookEndDrag;
    if (!std::is_same_v<decltype(&T::OnDrop), P>) mask |= kHookDrop;
    if constexpr (requires { T::kPhysicsRole; }) mask |= kRolePhysics;
    return mask;
}

}  // namespace gb
