/*
 * Hands the world a sphere's kind, centre and radius as plain geometry, and registers the radius
 * between the shared centre and flag fields.
 */
#include "platform/physics/sphere_collider.hpp"

#include "platform/physics/collider_fields.hpp"

namespace gb {

ColliderGeometry SphereCollider::Geometry() const {
    ColliderGeometry g;
    g.kind = ShapeKind::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

GB_REGISTER_COMPONENT(SphereCollider) {
    physics_detail::RegisterColliderCenter(cls);
    cls.Field("radius", &SphereCollider::radius);
    physics_detail::RegisterColliderFlags(cls);
}

}  // namespace gb
