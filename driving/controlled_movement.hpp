#pragma once
// ControlledMovement: one-finger driving of the player's vehicle, on its holder. The drag works in
// steps: each time the pointer has travelled farther than the dead zone from the step point, the
// vehicle gets one push along world x (right: forward, anything else: back), the move is reported
// to the referee, and the step point moves to the pointer. The assembly keeps it disabled until
// the camera has arrived at the fight pose.
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class OnWheels;
class PhysicsBody;

class ControlledMovement final : public Component {
public:
    // Configured in the level data.
    float c_ForwardForce = 5;             // one push, continuous-force mode for one physics step
    bool c_UsingTouchInputControl = true;
    float c_DeadzonePercentage = 5;       // percent of the screen width
    // Runtime.
    Vec3 m_PointerDownPosition{0, 0, 0};  // the step point, screen pixels
    float m_DeadzoneInPixels = 0;
    Ref<PhysicsBody> m_rb;
    std::vector<Ref<OnWheels>> m_OnWheelScripts;
    std::vector<Ref<SceneObject>> m_Wheels;

    void Start() override;
    void Update() override;

    // Gathers the wheel markers among the descendants (scheduled shortly after the first frame,
    // once the vehicle's sections are in place).
    void GetWheels();

private:
    void Push(float direction);
};

}  // namespace gb
