#include "combat/on_arrow.hpp"

#include <algorithm>

#include "combat/health.hpp"
#include "combat/weapon_hit.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(OnArrow) {
    cls.Field("c_HitDamageValue", &OnArrow::c_HitDamageValue);
    cls.Field("rb", &OnArrow::rb, FieldRole::Runtime);
    cls.Field("adjustingRotation", &OnArrow::adjustingRotation, FieldRole::Runtime);
}

namespace {
constexpr float kTurnRate = 10;          // share of the way towards the flight path per second
constexpr float kStillSpeed = 0.00001f;  // slower than this, the arrow has no path to follow
}  // namespace

void OnArrow::Start() { rb = Ref<PhysicsBody>(Object().GetComponent<PhysicsBody>()); }

// An arrow that has stopped turning (it met the ground, or lost its body) never starts again,
// and leaves the frame's Update for good.
void OnArrow::Update() {
    PhysicsBody* body = rb.Get();
    if (!adjustingRotation || !body) {
        SetUpdating(false);
        return;
    }
    const float share = std::min(1.0f, kTurnRate * Time().deltaTime);
    const Vec3 velocity = body->velocity;
    const float speed = glm::length(velocity);
    const bool moving = speed > kStillSpeed;  // else it has no path (a NaN speed neither)
    const Vec3 from = Object().Right();
    // The nose swings part of the way towards the path (a still arrow keeps it); the rotation is
    // rebuilt from the nose alone, so any roll about the arrow's axis goes. The body turns the
    // arrow: it is turned in the simulation at once.
    const Vec3 nose = moving ? SlerpDirection(from, velocity / speed, share) : from;
    body->SetRotation(FromXAxisRotation(nose));
}

void OnArrow::OnCollisionEnter(const Collision& collision) {
    if (!collision.object) return;
    const std::string& tag = collision.object->tag;
    if (tag == "Ground") {
        adjustingRotation = false;
        if (rb) rb->isKinematic = true;
        SetColliderOn(false);
    }
    if (tag == "Player" || tag == "Destroyable") {
        GetLog().Info("Arrow Collision");
        if (collision.collider)
            if (Health* health = collision.collider->Object().GetComponent<Health>()) {
                LogWeaponHit(GetLog(), "crossbow", m_Side, health->Object(), static_cast<float>(c_HitDamageValue));
                health->SubtractHealth(static_cast<float>(c_HitDamageValue));
            }
        SetColliderOn(false);
        GetScene().Destroy(Object());
    }
}

void OnArrow::SetColliderOn(bool on) {
    if (auto* box = Object().GetComponent<BoxCollider>()) box->SetEnabled(on);
}

}  // namespace gb
