#pragma once
// The level-data fields every collider class registers: its own shape fields come first, then
// these, in the order the level data documents them.
#include "platform/scene/class_registry.hpp"
#include "platform/physics/collider.hpp"

namespace gb::physics_detail {

template <class T>
void RegisterColliderCenter(ClassBuilder<T>& cls) {
    cls.Field("center", static_cast<Vec3 T::*>(&Collider::center));
}

template <class T>
void RegisterColliderFlags(ClassBuilder<T>& cls) {
    cls.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    cls.Field("friction", static_cast<float T::*>(&Collider::friction));
    cls.Field("bounciness", static_cast<float T::*>(&Collider::bounciness));
}

}  // namespace gb::physics_detail
