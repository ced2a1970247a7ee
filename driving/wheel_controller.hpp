#pragma once
// WheelController: turns a vehicle's wheels with its speed, every frame: each wheel about its own
// local z by the body's x velocity in degrees. The angle is per frame, not per second, so the
// spin looks the same at any speed of play but depends on the frame rate.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class OnWheels;
class PhysicsBody;

class WheelController final : public Component {
public:
    // Runtime.
    Ref<PhysicsBody> m_rb;
    std::vector<Ref<OnWheels>> m_OnWheelScripts;
    std::vector<Ref<SceneObject>> m_Wheels;

    void Start() override;
    void Update() override;
};

}  // namespace gb
