#pragma once
// What a contact-begin callback (`Component::OnCollisionEnter`) is told about the other side.
#include "platform/math/math_types.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Collider;
class PhysicsBody;
class SceneObject;

struct Collision {
    Ref<Collider> collider;      // the other collider
    Ref<SceneObject> object;     // the object owning the other body, or the other collider's own object
    Ref<PhysicsBody> body;       // the other body; empty for a static collider
    Ref<Collider> thisCollider;  // the collider of the receiving side that touched
    Vec3 point{0, 0, 0};         // world contact point (the deepest one of the pair in that step)
    Vec3 normal{0, 0, 0};        // world unit normal, pointing from the other side towards this one
    // Velocity of this side's point of contact minus the other side's, at the end of the step.
    Vec3 relativeVelocity{0, 0, 0};
};

}  // namespace gb
