#pragma once
// The level-data fields every collider class registers: its own shape fields come first, then
// these, in the order the level data documents them.
#include "platform/scene/class_registry.hpp"
#include "platform/physics/collider.hpp"

namespace gb {

// A collider field loads, dumps and copies as its value.
template <class T>
struct FieldCodec<ColliderField<T>> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, ColliderField<T>& out, LoadContext& ctx) {
        T value = out;
        FieldCodec<T>::Load(v, value, ctx);
        out = value;
    }
    static Json Dump(const ColliderField<T>& v) { return FieldCodec<T>::Dump(v.Get()); }
};

}  // namespace gb

namespace gb::physics_detail {

template <class T>
void RegisterColliderCenter(ClassBuilder<T>& cls) {
    cls.Field("center", static_cast<ColliderField<Vec3> T::*>(&Collider::center));
}

template <class T>
void RegisterColliderFlags(ClassBuilder<T>& cls) {
    cls.Field("isTrigger", static_cast<ColliderField<bool> T::*>(&Collider::isTrigger));
    cls.Field("friction", static_cast<ColliderField<float> T::*>(&Collider::friction));
    cls.Field("bounciness", static_cast<ColliderField<float> T::*>(&Collider::bounciness));
}

}  // namespace gb::physics_detail
