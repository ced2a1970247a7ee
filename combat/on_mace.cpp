#include "combat/on_mace.hpp"

#include <algorithm>
#include <cmath>

#include "combat/health.hpp"
#include "combat/weapon_hit.hpp"
#include "driving/controlled_movement.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/particle_effect.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(OnMace) {
    cls.Field("c_MinimumHitDamage", &OnMace::c_MinimumHitDamage);
    cls.Field("c_ReHitDistance", &OnMace::c_ReHitDistance);
    cls.Field("c_RaycastMaxDistance", &OnMace::c_RaycastMaxDistance);
    cls.Field("c_MinimumAiHitStrength", &OnMace::c_MinimumAiHitStrength);
    cls.Field("c_DamageLimit", &OnMace::c_DamageLimit);
    cls.Field("c_SparksRaycastDistance", &OnMace::c_SparksRaycastDistance);
    cls.Field("theSparkParticle", &OnMace::theSparkParticle);
    cls.Field("c_SparksLayermask", &OnMace::c_SparksLayermask);
    cls.Field("c_ResetParticleDistance", &OnMace::c_ResetParticleDistance);
    cls.Field("previousHitPosition", &OnMace::previousHitPosition, FieldRole::Runtime);
    cls.Field("m_PlayedParticleEffect", &OnMace::m_PlayedParticleEffect, FieldRole::Runtime);
    cls.Field("m_ParticleCallPosition", &OnMace::m_ParticleCallPosition, FieldRole::Runtime);
}

void OnMace::FixedUpdate() {
    if (Object().tag != "InBuildWeapon") return;
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    if (!world) return;
    // The hit ray and the sparks ray lie on one line: one ray as long as both, read twice.
    const LayerMask hitLayers = kDefaultRaycastLayers;
    world->RaycastAll(Object().Position(), Object().Forward(), std::max(c_RaycastMaxDistance, c_SparksRaycastDistance),
                      m_hits, LayerMask{hitLayers.bits | c_SparksLayermask.bits});
    const RaycastHit* struck = nullptr;
    bool sparks = false;
    for (const RaycastHit& hit : m_hits) {
        const int layer = hit.collider->Object().layer;
        if (!struck && hitLayers.Contains(layer)) struck = &hit;
        sparks = sparks || (hit.distance < c_SparksRaycastDistance && c_SparksLayermask.Contains(layer));
    }
    if (struck && struck->distance < c_RaycastMaxDistance) {
        const std::string& tag = struck->object->tag;
        if (tag == "Destroyable" || tag == "Player") Hit(*struck->object, *struck->collider);
    }
    if (sparks) {
        GetLog().Info("Hit Registered");
        // Once played, the routine would only wait a frame: it starts again when rearmed.
        if (!m_PlayedParticleEffect) StartRoutine(PlaySparkEffect());
    }
}

void OnMace::Update() {
    if (m_PlayedParticleEffect && glm::distance(Object().Position(), m_ParticleCallPosition) > c_ResetParticleDistance)
        m_PlayedParticleEffect = false;
}

void OnMace::Hit(SceneObject& hitObject, Collider& hitCollider) {
    const Vec3 struck = hitObject.Position();
    if (glm::distance(previousHitPosition, struck) <= c_ReHitDistance) return;
    previousHitPosition = struck;
    const float speed = VehicleSpeed();
    Health* target = hitCollider.Object().GetComponent<Health>();
    if (!target) return;
    float amount = speed * c_MinimumHitDamage;
    // A hit on the player's own vehicle never lands softer than the floor.
    if (hitObject.GetComponent<ControlledMovement>()) amount = std::max(amount, c_MinimumAiHitStrength);
    amount = std::clamp(amount, 0.0f, static_cast<float>(c_DamageLimit));
    LogWeaponHit(GetLog(), "mace", WeaponSide(Object()), target->Object(), std::floor(amount));
    target->SubtractHealth(std::floor(amount));
}

// The speed of the mace's vehicle, not the swing of the mace itself: the nearest body from the
// mace's parent upwards. A mounted section carries no body of its own (the vehicle's root holds
// the one body), so a mace on a section reads its vehicle's.
float OnMace::VehicleSpeed() const {
    SceneObject* parent = Object().Parent();
    const PhysicsBody* body = parent ? parent->GetComponentInParent<PhysicsBody>() : nullptr;
    return body ? glm::length(body->velocity.Get()) : 0.0f;
}

FrameRoutine OnMace::PlaySparkEffect() {
    if (!m_PlayedParticleEffect) {
        m_PlayedParticleEffect = true;
        m_ParticleCallPosition = Object().Position();
        if (theSparkParticle) {
            theSparkParticle->Clear();
            theSparkParticle->Play();
        }
    }
    co_await NextFrame{};
}

}  // namespace gb
