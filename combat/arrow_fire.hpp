#pragma once
// ArrowFire: a mounted crossbow. After each random wait, once the player's vehicle has been built,
// it launches an arrow along its right axis, faster when its vehicle drives towards +x, turned
// round when its vehicle faces the other way. The arrow's collider comes on after a delay, so
// that the arrow leaves its own vehicle unharmed; the next wait runs meanwhile.
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class ArrowFire final : public Component {
public:
    // Configured in the level data.
    float c_MinCoolDownTime = 1;  // seconds
    float c_MaxCoolDownTime = 3;
    float c_ColliderDelay = 1;    // seconds after launch before the arrow's collider comes on
    float c_InstanceOffset = 0.1f;  // along the right axis, where the arrow is made
    TemplateRef c_ArrowPrefab;      // a body, a box collider (off) and an OnArrow
    float c_ForwardForce = 10;      // launch impulse before the speed bonus

    void Start() override;

private:
    FrameRoutine FireArrow();
    bool Reversed() const;
    SceneObject& Launch(bool reversed);
    float SpeedBonus() const;
};

}  // namespace gb
