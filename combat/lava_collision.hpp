#pragma once
// LavaCollision: a trigger volume of the arena that destroys a vehicle's core section entering it.
// Only a section tagged "Player" with a Health takes the blow; other sections pass through.
#include "platform/scene/component.hpp"

namespace gb {

class LavaCollision final : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace gb
