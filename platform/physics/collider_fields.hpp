#pragma once
// The level-data fields every collider class registers: its own shape fields come first, then
// these, in the order the level data documents them.
#include "platform/physics/collider.hpp"
#include "platform/physics/reported_field_codec.hpp"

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
