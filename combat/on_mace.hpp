#pragma once
// OnMace: a mounted mace. Every physics step it probes a short ray straight ahead and hurts the
// section it touches in proportion to its own vehicle's speed (the swing adds nothing); a longer
// ray throws sparks once when the mace comes near a surface, armed again after the mace has moved
// away. A mace cut loose (no longer tagged "InBuildWeapon") is inert.
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/layer_mask.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Collider;
class ParticleEffect;

class OnMace final : public Component {
public:
    // Configured in the level data.
    float c_MinimumHitDamage = 10;      // damage per unit of the vehicle's speed
    float c_ReHitDistance = 0.5f;       // a new hit counts only this far from the last struck position
    float c_RaycastMaxDistance = 0.1f;  // length of the hit ray
    float c_MinimumAiHitStrength = 5;   // least damage of a hit on the player's vehicle
    int c_DamageLimit = 35;             // most damage of any hit
    float c_SparksRaycastDistance = 0.7f;
    Ref<ParticleEffect> theSparkParticle;
    LayerMask c_SparksLayermask{0};
    float c_ResetParticleDistance = 2;
    // Runtime.
    Vec3 previousHitPosition{10000, 0, 0};  // far away, so that the first hit always counts
    bool m_PlayedParticleEffect = false;
    Vec3 m_ParticleCallPosition{0, 0, 0};
    std::vector<RaycastHit> m_hits;  // the step's ray, kept for the next

    void FixedUpdate() override;
    void Update() override;

private:
    void Hit(SceneObject& hitObject, Collider& hitCollider);
    float VehicleSpeed() const;
    FrameRoutine PlaySparkEffect();
};

}  // namespace gb
