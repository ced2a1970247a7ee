#pragma once
// SceneObject: an entity of the scene with a name, a tag, a layer, an active flag, a transform in
// a parent/children hierarchy, optional UI layout, and its components.
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/handle_table.hpp"

namespace gb {

class Scene;

// Layout of a UI object: its rect extends from its position by `size`, placed by `pivot`
// (0..1 on each axis; 0.5, 0.5 is the centre). The anchored position is the local x and y.
struct RectLayout {
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool present = false;  // only UI objects carry one
};

class SceneObject : public HandleOwner {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();
    // From the block pools: arrows and effects are made and destroyed all through a fight.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31
    RectLayout rect;

    Scene& GetScene() const { return *m_scene; }
    uint64_t Uid() const { return m_uid; }
    // Names from the root down, joined by '/'.
    std::string Path() const;
    bool IsMarkedForDestroy() const { return m_destroyed; }
    // An instance carries the level-data id of the prototype it was made from ("" for none).
    const std::string& DataId() const { return m_dataId; }

    // Active flags. Deactivating stops the routines of every component below; activating runs
    // the Awake of components that never had one and queues their Start.
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // Transform. Local values are relative to the parent; world values are derived.
    Vec3 LocalPosition() const { return m_localPosition; }
    Quat LocalRotation() const { return m_localRotation; }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalPosition(Vec3 p) {
        m_localPosition = p;
        TransformWritten();
    }
    void SetLocalRotation(Quat q) {
        m_localRotation = glm::normalize(q);
        TransformWritten();
    }
    void SetLocalScale(Vec3 s) {
        m_localScale = s;
        m_scaleWritten = true;
        TransformWritten();
    }
    Vec3 LocalEulerAngles() const { return EulerFromQuat(m_localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) {
        m_localRotation = QuatFromEuler(degrees);
        TransformWritten();
    }

    // A root's world pose is its local one: read here without a call, as most moved objects are.
    Vec3 Position() const { return m_parent ? PositionUnderParent() : m_localPosition; }
    Quat Rotation() const { return m_parent ? RotationUnderParent() : m_localRotation; }
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
    void SetPositionAndRotation(Vec3 world, Quat rotation);
    // The same write unreported, for the system that worked the pose out (the physics world,
    // after a step): it is the one that would hear of it.
    void SetPoseUnreported(Vec3 world, Quat rotation) {
        WritePosition(world);
        WriteRotation(rotation);
    }
    void SetRotationUnreported(Quat world) { WriteRotation(world); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
    Vec3 Forward() const { return ZAxisOf(Rotation()); }
    Vec3 Up() const { return YAxisOf(Rotation()); }
    Vec3 Right() const { return XAxisOf(Rotation()); }
    // World from local, with the scale of every ancestor.
    Mat4 LocalToWorldMatrix() const;
    // Every transform write is reported to the scene's systems (SceneSystem::TransformChanged),
    // once until a system takes the report; the physics world takes them when it syncs.
    void TakeTransformReport() { m_transformReported = m_scaleWritten = false; }
    // Whether a write since the report was last taken may have changed the object's scale in the
    // world (its own scale, or its parent): a move alone leaves the shapes below it as they are.
    bool ScaleWritten() const { return m_scaleWritten; }

    // Hierarchy. A new parent keeps the world pose unless told otherwise; the object becomes
    // the parent's last child. Null makes it a root.
    SceneObject* Parent() const { return m_parent; }
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    std::span<SceneObject* const> Children() const { return m_children; }
    size_t ChildCount() const { return m_children.size(); }
    SceneObject* Child(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const SceneObject& ancestor) const;  // true for the object itself too
    SceneObject* FindChild(std::string_view childName) const;

    // Components.
    std::span<const std::unique_ptr<Component>> Components() const { return m_components; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object, then its ancestors: the nearest component of the type.
    template <class T>
    T* GetComponentInParent() const;
    // This object, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same components handed to fn(T&) one by one, without making the list (per-frame paths).
    template <class T, class Fn>
    void ForEachComponentInChildren(bool includeInactive, Fn&& fn) const {
        VisitDepthFirst<T>(includeInactive, [&](T* t) {
            fn(*t);
            return true;
        });
    }
    template <class T>
    T& AddComponent();
    // Adds a component made elsewhere (level data, templates); runs Awake as AddComponent does.
    Component& AddComponent(std::unique_ptr<Component> component, const ClassInfo& cls);

private:
    friend class Scene;
    explicit SceneObject(Scene& scene) : m_scene(&scene) {}
    void UpdateActiveInHierarchy(bool parentActive);
    // Out of line, so that the walk up the parents is not unrolled into every caller.
    Vec3 PositionUnderParent() const;
    Quat RotationUnderParent() const;
    // A root's is written here without a call, as its pose is read (Position, Rotation).
    void WritePosition(Vec3 world) {
        if (m_parent) WritePositionUnderParent(world);
        else m_localPosition = world;
    }
    void WriteRotation(Quat world) {
        if (m_parent) WriteRotationUnderParent(world);
        else m_localRotation = glm::normalize(world);
    }
    void WritePositionUnderParent(Vec3 world);
    void WriteRotationUnderParent(Quat world);
    void TransformWritten() {
        if (!m_transformReported) ReportTransform();
    }
    void ReportTransform();
    void ReportActivation();
    // Calls fn on each component of type T, depth first; fn returns false to stop the walk.
    template <class T, class Fn>
    bool VisitDepthFirst(bool includeInactive, Fn&& fn) const;

    // Objects are 64-byte aligned (the block pools). What a frame reads and writes of a moving
    // object (its pose, its parent and its scene: an arrow's, every frame, in the physics pull
    // and in its own turn) shares the third cache line; Bullet's step between two frames leaves
    // none of it in the level-1 cache.
    std::string m_dataId;
    Vec3 m_localPosition{0, 0, 0};
    Quat m_localRotation = kIdentityQuat;
    Vec3 m_localScale{1, 1, 1};
    SceneObject* m_parent = nullptr;
    Scene* m_scene;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyed = false;  // marked for the end-of-frame sweep
    bool m_dead = false;       // being removed by the sweep
    bool m_transformReported = false;
    bool m_scaleWritten = false;
    size_t m_ownerIndex = 0;  // position in the scene's object list
    uint64_t m_uid = 0;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

namespace detail {
// The component as a T, or null. A final class has no subclasses, so its components are those
// of its exact type: one comparison of type keys instead of a walk of the type's bases.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>) return c->TypeKey() == &kTypeKey<T> ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : m_components)
        if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T, class Fn>
bool SceneObject::VisitDepthFirst(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !m_activeInHierarchy) return true;
    for (const auto& c : m_components)
        if (auto* t = detail::ComponentAs<T>(c.get()))
            if (!fn(t)) return false;
    for (SceneObject* child : m_children)
        if (!child->VisitDepthFirst<T>(includeInactive, fn)) return false;
    return true;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDepthFirst<T>(includeInactive, [&](T* t) {
        found = t;
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitDepthFirst<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

}  // namespace gb
