/*
 * Moves a camera along x after a target while keeping its height and depth. SetTarget records the
 * starting gap between the two, and from then on the follow point is the target's position plus
 * that gap. Update decides whether the follow point needs refreshing, and LateUpdate slides the
 * camera towards it, slowly or at the vehicle's pace.
 */
#include "driving/camera_follow.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "util/quillmark_utilities.hpp"

namespace gb {

GB_REGISTER_COMPONENT(CameraFollow) {
    cls.Field("c_MovementTolorance", &CameraFollow::c_MovementTolorance);
    cls.Field("c_MinFollowSpeed", &CameraFollow::c_MinFollowSpeed);
    cls.Field("c_MaxFollowSpeed", &CameraFollow::c_MaxFollowSpeed);
    cls.Field("c_MinEdgeDistance", &CameraFollow::c_MinEdgeDistance);
    cls.Field("c_MaxEdgeDistance", &CameraFollow::c_MaxEdgeDistance);
    cls.Field("c_RightSideOffset", &CameraFollow::c_RightSideOffset);
    cls.Field("m_ApplyingCameraMovement", &CameraFollow::m_ApplyingCameraMovement, FieldRole::Runtime);
    cls.Field("m_target", &CameraFollow::m_target, FieldRole::Runtime);
    cls.Field("m_targetPosition", &CameraFollow::m_targetPosition, FieldRole::Runtime);
    cls.Field("m_XOffset", &CameraFollow::m_XOffset, FieldRole::Runtime);
    cls.Field("m_ScreenTolerance", &CameraFollow::m_ScreenTolerance, FieldRole::Runtime);
    cls.Field("m_DefaultFov", &CameraFollow::m_DefaultFov, FieldRole::Runtime);
    cls.Field("m_Camera", &CameraFollow::m_Camera, FieldRole::Runtime);
}

// Update and LateUpdate use m_target and m_Camera without further tests, relying on this check.
bool CameraFollow::IsFollowing() const { return m_ApplyingCameraMovement && m_target && m_Camera; }

Vec3 CameraFollow::FollowPointOf(const SceneObject& target) const { return target.Position() + Vec3{m_XOffset, 0, 0}; }

void CameraFollow::Start() { m_Camera = Object().GetComponent<Camera>(); }

void CameraFollow::SetTarget(Ref<SceneObject> target, int width, float fov) {
    m_target = target;
    if (!m_target) return;
    m_targetBody = m_target->GetComponent<PhysicsBody>();
    // Must be set before FollowPointOf reads it: with the camera at x 2 and the target at -3 the
    // offset is 5, so the follow point starts at the camera's own x and nothing jumps.
    m_XOffset = Object().Position().x - m_target->Position().x;
    m_ApplyingCameraMovement = true;
    m_targetPosition = FollowPointOf(*m_target);
    m_DefaultFov = fov;
    if (m_Camera) {
        m_Camera->orthographic = false;
        m_Camera->fieldOfView = m_DefaultFov;
    }
    // A vehicle of 5 columns or more gets the widest margin.
    m_ScreenTolerance = LerpClamped(c_MinEdgeDistance, c_MaxEdgeDistance, static_cast<float>(width) / 5.0f);
}

void CameraFollow::Update() {
    if (!IsFollowing()) return;
    // With a body present the configured maximum is overwritten each frame, so it counts only for
    // a target without one.
    if (m_targetBody) c_MaxFollowSpeed = std::abs(m_targetBody->velocity.Get().x);
    // How far the follow point has moved from the camera: with offset 5, camera at 2 and target at
    // -2, the drift is 1. Within the tolerance the old point stays, so small movements do not stir
    // the camera.
    const float drift = m_target->Position().x - (Object().Position().x - m_XOffset);
    if (std::abs(drift) > c_MovementTolorance) m_targetPosition = FollowPointOf(*m_target);
}

// After all per-frame work, so that the vehicle has moved for the frame before the camera does.
void CameraFollow::LateUpdate() {
    if (!IsFollowing()) return;
    const bool inside = Quillmark::Utilities::IsObjectRoughlyVisibleByCamera(
        *m_Camera, *m_target, m_ScreenTolerance, m_ScreenTolerance + c_RightSideOffset, 0, 0);
    if (inside) {
        SlideTowards(m_targetPosition.x, c_MinFollowSpeed);
        return;
    }
    // Outside the margins the point is refreshed whatever the tolerance says, so the camera chases
    // the target's current place.
    m_targetPosition = FollowPointOf(*m_target);
    SlideTowards(m_targetPosition.x, c_MaxFollowSpeed);
}

// A straight move towards (x, camera y, camera z) of at most speed × frame time, stopping on it.
void CameraFollow::SlideTowards(float x, float speed) {
    // At speed 4, a 0.05 s frame allows a step of 0.2: a gap of -1 moves the camera by -0.2, a gap
    // of 0.1 is closed exactly. A negative speed counts as 0, since copysign would drop its sign
    // and move the camera anyway.
    const Vec3 from = Object().Position();
    const float step = std::max(speed, 0.0f) * Time().deltaTime;
    const float gap = x - from.x;
    const float moved = std::abs(gap) <= step ? gap : std::copysign(step, gap);
    Object().SetPosition({from.x + moved, from.y, from.z});
}

}  // namespace gb
