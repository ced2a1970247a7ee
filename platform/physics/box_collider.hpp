#pragma once
#include "platform/physics/collider.hpp"

namespace gb {

// A box of `size` (full extents, before the object's scale) centred at `center`.
class BoxCollider final : public Collider {
public:
    // Configured in the level data (with Collider's center, isTrigger, friction, bounciness).
    ColliderField<Vec3> size{this, {1, 1, 1}};

    ColliderGeometry Geometry() const override;
};

}  // namespace gb
