#pragma once
#include "platform/physics/collider.hpp"

namespace gb {

// A sphere of `radius` centred at `center`; a non-uniform scale takes its largest axis.
class SphereCollider final : public Collider {
public:
    // Configured in the level data (with Collider's center, isTrigger, friction, bounciness).
    ColliderField<float> radius{this, 0.5f};

    ColliderGeometry Geometry() const override;
};

}  // namespace gb
