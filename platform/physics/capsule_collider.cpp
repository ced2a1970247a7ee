/*
 * Hands a capsule's field values to physics as a plain shape description and registers those
 * fields for level data, between the shared centre and the shared flags.
 */
#include "platform/physics/capsule_collider.hpp"

#include "platform/physics/collider_fields.hpp"

GB_ENUM_NAMES(gb::CapsuleDirection, "X", "Y", "Z");

namespace gb {

ColliderGeometry CapsuleCollider::Geometry() const {
    ColliderGeometry g;
    g.kind = ShapeKind::Capsule;
    g.center = center;
    g.radius = radius;
    g.height = height;
    // Relies on X, Y, Z counting 0, 1, 2, the numbering `axis` uses.
    g.axis = static_cast<int>(direction.Get());
    return g;
}

GB_REGISTER_COMPONENT(CapsuleCollider) {
    physics_detail::RegisterColliderCenter(cls);
    cls.Field("radius", &CapsuleCollider::radius);
    cls.Field("height", &CapsuleCollider::height);
    cls.Field("direction", &CapsuleCollider::direction);
    physics_detail::RegisterColliderFlags(cls);
}

}  // namespace gb
