#pragma once
#include "platform/physics/collider.hpp"

namespace gb {

enum class CapsuleDirection { X, Y, Z };

// A capsule along the local `direction` axis: `height` is the whole length, caps included (never
// less than twice the radius), `radius` that of the caps and the cylinder between them.
class CapsuleCollider final : public Collider {
public:
    // Configured in the level data (with Collider's center, isTrigger, friction, bounciness).
    ColliderField<float> radius{this, 0.5f};
    ColliderField<float> height{this, 2.0f};
    ColliderField<CapsuleDirection> direction{this, CapsuleDirection::Y};

    ColliderGeometry Geometry() const override;
};

}  // namespace gb
