#pragma once
// CameraFollow: on the main camera, keeps the player's vehicle in the left part of the fight view.
// It only slides the camera along world x: height, depth and rotation stay as the camera
// hand-over left them. Idle until SetTarget; then, while the vehicle stays inside the allowed
// band of the screen, the camera drifts after it at c_MinFollowSpeed, and once the vehicle leaves
// the band the camera chases it at the vehicle's own speed. The referee switches it off when the
// match ends.
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Camera;
class PhysicsBody;

class CameraFollow final : public Component {
public:
    // Configured in the level data.
    float c_MovementTolorance = 0;   // world units of drift before the follow point moves
    float c_MinFollowSpeed = 0;      // world units/s inside the band
    float c_MaxFollowSpeed = 0;      // world units/s outside it; overwritten with the vehicle's speed
    float c_MinEdgeDistance = 0.1f;  // viewport margin for a 1-column vehicle's lower end
    float c_MaxEdgeDistance = 0.2f;  // viewport margin for a vehicle of 5 or more columns
    float c_RightSideOffset = 0.4f;  // extra right-hand margin, left for the opponent
    // Runtime.
    bool m_ApplyingCameraMovement = false;
    Ref<SceneObject> m_target;
    Vec3 m_targetPosition{0, 0, 0};
    float m_XOffset = 0;
    float m_ScreenTolerance = 0;
    float m_DefaultFov = 0;
    Ref<Camera> m_Camera;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Starts following `target` (the vehicle holder, which carries a PhysicsBody) from where the
    // camera stands now; `width` is the vehicle's column count, `fov` the fight view's.
    void SetTarget(Ref<SceneObject> target, int width, float fov);

private:
    bool IsFollowing() const;
    Vec3 FollowPointOf(const SceneObject& target) const;
    void SlideTowards(float x, float speed);

    Ref<PhysicsBody> m_targetBody;  // the target's body, found once in SetTarget
};

}  // namespace gb
