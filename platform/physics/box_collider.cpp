/*
 * Hands its center and size on unchanged as a box shape, and registers them, with the shared
 * collider flags, as component fields.
 */
#include "platform/physics/box_collider.hpp"

#include "platform/physics/collider_fields.hpp"

namespace gb {

ColliderGeometry BoxCollider::Geometry() const {
    ColliderGeometry g;
    g.kind = ShapeKind::Box;
    g.center = center;
    g.size = size;
    return g;
}

GB_REGISTER_COMPONENT(BoxCollider) {
    physics_detail::RegisterColliderCenter(cls);
    cls.Field("size", &BoxCollider::size);
    physics_detail::RegisterColliderFlags(cls);
}

}  // namespace gb
