#pragma once
// OnBoxingGlove: a mounted boxing glove. After each random wait it punches along its own local
// down axis: the glove slides out while its arm stretches, a short ray strikes the first thing in
// its way at most once, then the glove slides back and the next wait begins. The blow grows with
// the speed of the glove's vehicle; a blow on a vehicle tagged "Player" also shoves it. No glove
// punches before the player's vehicle has been built.
#include "platform/math/math_types.hpp"
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Collider;

class OnBoxingGlove final : public Component {
public:
    // Configured in the level data.
    float c_MinCoolDownTime = 1;  // seconds
    float c_MaxCoolDownTime = 3;
    Ref<SceneObject> c_PunchArm;  // stretches with the punch; optional
    Vec3 c_FullyExtendedLocalPosition{0, 0, 0};
    Vec3 c_FullyExtendedArmScale{1, 1, 1};
    float c_ThrowPunchSpeed = 4;    // extension ratio per second, out
    float c_RetractPunchSpeed = 2;  // and back
    float c_RaycastMaxDistance = 0.5f;
    int c_MinimumHitDamage = 10;        // a blow from a standing vehicle
    float c_MinimumAiHitStrength = 5;   // least damage of a blow on the player's vehicle
    int c_DamageLimit = 35;
    float c_PunchForce = 250;
    // Runtime: the rest pose, taken on the first frame.
    Vec3 m_initialLocalPosition{0, 0, 0};
    Vec3 m_initialArmScale{1, 1, 1};

    void Start() override;

private:
    FrameRoutine Punch();
    FrameRoutine RetractPunch(float currentRatio);
    bool Probe();  // true when the ray met anything
    void Hit(SceneObject& hitObject, Collider& hitCollider);
    float Damage(const SceneObject& hitObject) const;
    void Shove(SceneObject& hitObject);
    void SetPose(float ratio);
    bool FullyExtended() const;
};

}  // namespace gb
