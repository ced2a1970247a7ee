#pragma once
#include "platform/physics/collider.hpp"

namespace gb {

enum class CapsuleDirection { X, Y, Z };

// A capsule along the local `direction` axis: `height` is the whole length, caps included (never
// less than twice the radius), `radius` that of the caps and the cylinder between them.
class CapsuleCollider final : public Collider {
public:
    // Configured in the level data (with Collider's center, isTrigger, friction, bounciness).
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleDirection direction = CapsuleDirection::Y;

    ColliderGeometry Geometry() const override;
};

}  // namespace gb
