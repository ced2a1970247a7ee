/*
 * Turns a tagged section's entry into one oversized hit through Health, so its death follows the
 * ordinary damage path.
 */
#include "combat/lava_collision.hpp"

#include "combat/health.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

GB_REGISTER_COMPONENT(LavaCollision) {}

namespace {
constexpr float kLavaDamage = 10000;  // more than any section's health
}  // namespace

void LavaCollision::OnTriggerEnter(Collider& other) {
    SceneObject& entering = other.Object();
    if (entering.tag != "Player") return;
    // Health has no floor: 50 points become -9950, and the section dies within this call.
    if (auto* health = entering.GetComponent<Health>()) health->SubtractHealth(kLavaDamage);
}

}  // namespace gb
