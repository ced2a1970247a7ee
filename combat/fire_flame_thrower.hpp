#pragma once
// FireFlameThrower: a mounted flamethrower. After each random wait it breathes fire for a fixed
// time: the flame object is switched on and a fixed number of hits, spread evenly over the
// flame's duration, set every section inside a sphere in front of the nozzle burning — its own
// vehicle's too. It fires only while mounted (tagged "InBuildWeapon") and never before the
// player's vehicle has been built.
#include <vector>

#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class FireFlameThrower final : public Component {
public:
    // Configured in the level data.
    float c_MinCoolDownTime = 1;  // seconds
    float c_MaxCoolDownTime = 3;
    Ref<SceneObject> c_SphereCastCenter;  // centre of the flame's reach
    Ref<SceneObject> c_ParticleSystem;    // the flame, switched on for an attack
    float c_SphereCastRadius = 2;
    int c_AmountOfPotentialHits = 5;
    int c_DamagePerHit = 8;  // the burn rate each hit hands to the section
    float c_FlameDuration = 2;
    // Runtime.
    float m_TimeAllocatedToEachHit = 0;
    std::vector<Collider*> m_InReach;  // the colliders of the current hit, kept between hits

    void Start() override;

private:
    FrameRoutine FireArrow();
    void CallHit();
    void SetFlame(bool on);
};

}  // namespace gb
