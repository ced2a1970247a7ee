#pragma once
// OnArrow: a crossbow's arrow in flight. It turns its nose (its right axis) along its flight
// path, sticks where it meets "Ground", and strikes the first "Player" or "Destroyable" section
// it touches once, destroying itself.
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class PhysicsBody;

class OnArrow final : public Component {
public:
    // Configured in the level data.
    int c_HitDamageValue = 0;
    // Runtime.
    Ref<PhysicsBody> rb;
    bool adjustingRotation = true;  // once false, stays false: the arrow no longer turns
    std::string m_Side = "player";  // the vehicle whose crossbow launched it, for the hit's log line

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    // The arrow's box collider, switched on after the launch delay and off once it has struck.
    void SetColliderOn(bool on);
};

}  // namespace gb
