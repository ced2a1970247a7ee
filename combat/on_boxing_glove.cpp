/*
 * Runs a mounted glove's cycle of waiting, punching and sliding back as two routines, Punch and
 * RetractPunch, which hand over to one another so that one is active at a time. Both move the
 * glove through SetPose, which blends from the rest pose that Start must store before anything
 * moves. On the way out Probe looks for a target and passes a tagged one to Hit, which takes
 * health and then shoves.
 */
#include "combat/on_boxing_glove.hpp"

#include <algorithm>
#include <cmath>

#include "combat/health.hpp"
#include "combat/weapon_hit.hpp"
#include "driving/controlled_movement.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "util/quillmark_transform_extentions.hpp"

namespace gb {

GB_REGISTER_COMPONENT(OnBoxingGlove) {
    cls.Field("c_MinCoolDownTime", &OnBoxingGlove::c_MinCoolDownTime);
    cls.Field("c_MaxCoolDownTime", &OnBoxingGlove::c_MaxCoolDownTime);
    cls.Field("c_PunchArm", &OnBoxingGlove::c_PunchArm);
    cls.Field("c_FullyExtendedLocalPosition", &OnBoxingGlove::c_FullyExtendedLocalPosition);
    cls.Field("c_FullyExtendedArmScale", &OnBoxingGlove::c_FullyExtendedArmScale);
    cls.Field("c_ThrowPunchSpeed", &OnBoxingGlove::c_ThrowPunchSpeed);
    cls.Field("c_RetractPunchSpeed", &OnBoxingGlove::c_RetractPunchSpeed);
    cls.Field("c_RaycastMaxDistance", &OnBoxingGlove::c_RaycastMaxDistance);
    cls.Field("c_MinimumHitDamage", &OnBoxingGlove::c_MinimumHitDamage);
    cls.Field("c_MinimumAiHitStrength", &OnBoxingGlove::c_MinimumAiHitStrength);
    cls.Field("c_DamageLimit", &OnBoxingGlove::c_DamageLimit);
    cls.Field("c_PunchForce", &OnBoxingGlove::c_PunchForce);
    cls.Field("m_initialLocalPosition", &OnBoxingGlove::m_initialLocalPosition, FieldRole::Runtime);
    cls.Field("m_initialArmScale", &OnBoxingGlove::m_initialArmScale, FieldRole::Runtime);
}

namespace {
// Compared with a squared length, so the glove counts as arrived within 0.00001 units.
constexpr float kSamePositionSquared = 1e-10f;  // the engine's vector tolerance
constexpr float kSpeedDivisor = 2.5f;           // world units per second per extra minimum blow
constexpr Vec3 kWorldDown{0, -1, 0};
}  // namespace

void OnBoxingGlove::Start() {
    m_initialLocalPosition = Object().LocalPosition();
    if (c_PunchArm) m_initialArmScale = c_PunchArm->LocalScale();
    StartRoutine(Punch());
}

FrameRoutine OnBoxingGlove::Punch() {
    co_await WaitSeconds{GetRandom().Range(c_MinCoolDownTime, c_MaxCoolDownTime)};
    const bool built = GameManager::Instance && GameManager::Instance->m_HasBuiltPlayer;
    // Checked only when a wait ends; before the build a fresh run draws another wait.
    if (!built) {
        StartRoutine(Punch());
        co_return;
    }
    float ratio = 0;
    bool rayHit = false;
    for (;;) {
        // Tested before probing, so no ray is cast from the fully extended pose.
        if (FullyExtended()) {
            StartRoutine(RetractPunch(ratio));
            co_return;
        }
        // Whatever the ray meets first ends the probing: each punch strikes at most once.
        if (!rayHit) rayHit = Probe();
        // The clamp stops a long frame at the end pose, which FullyExtended has to recognise: at
        // speed 4, a 0.3 s frame would otherwise give 1.2.
        ratio = std::clamp(ratio + c_ThrowPunchSpeed * Time().deltaTime, 0.0f, 1.0f);
        SetPose(ratio);
        co_await NextFrame{};
    }
}

FrameRoutine OnBoxingGlove::RetractPunch(float currentRatio) {
    float ratio = currentRatio;
    for (;;) {
        // The exact comparison works because the clamp below returns exactly 0 for a ratio that
        // would fall under it.
        if (ratio == 0) {
            StartRoutine(Punch());
            co_return;
        }
        ratio = std::clamp(ratio - c_RetractPunchSpeed * Time().deltaTime, 0.0f, 1.0f);
        SetPose(ratio);
        co_await NextFrame{};
    }
}

bool OnBoxingGlove::FullyExtended() const {
    const Vec3 d = Object().LocalPosition() - c_FullyExtendedLocalPosition;
    return glm::dot(d, d) < kSamePositionSquared;
}

void OnBoxingGlove::SetPose(float ratio) {
    Object().SetLocalPosition(m_initialLocalPosition + (c_FullyExtendedLocalPosition - m_initialLocalPosition) * ratio);
    if (c_PunchArm) c_PunchArm->SetLocalScale(m_initialArmScale + (c_FullyExtendedArmScale - m_initialArmScale) * ratio);
}

bool OnBoxingGlove::Probe() {
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    if (!world) return false;
    auto hit = world->Raycast(Object().Position(), -Object().Up(), c_RaycastMaxDistance);
    if (!hit) return false;
    const std::string& tag = hit->object->tag;
    if (tag == "Destroyable" || tag == "Player") Hit(*hit->object, *hit->collider);
    // An untagged obstacle counts too, so it uses up the punch without damage.
    return true;
}

void OnBoxingGlove::Hit(SceneObject& hitObject, Collider& hitCollider) {
    GetLog().Info("Boxing glove hit");
    // Health is sought on the collider's own object, while the damage floor and the shove go by
    // the hit object; without Health the blow can still shove.
    if (Health* target = hitCollider.Object().GetComponent<Health>()) {
        const float damage = Damage(hitObject);
        LogWeaponHit(GetLog(), "glove", WeaponSide(Object()), target->Object(), damage);
        target->SubtractHealth(damage);
    }
    Shove(hitObject);
}

// With the default minimum of 10, a vehicle at 5 units per second deals (5 / 2.5 + 1) * 10 = 30;
// at 10 it would deal 50 but is cut to 35. Without a body the speed counts as 0.
float OnBoxingGlove::Damage(const SceneObject& hitObject) const {
    const PhysicsBody* own = Object().GetComponentInParent<PhysicsBody>();
    const float speed = own ? glm::length(own->velocity.Get() / kSpeedDivisor) : 0.0f;
    float amount = (speed + 1) * static_cast<float>(c_MinimumHitDamage);
    // A blow on the player's own vehicle never lands softer than the floor.
    if (hitObject.GetComponent<ControlledMovement>()) amount = std::max(amount, c_MinimumAiHitStrength);
    // The limit is applied after the player's floor and so wins over it.
    return std::floor(std::clamp(amount, 0.0f, static_cast<float>(c_DamageLimit)));
}

// Along the punch, scaled by how far the glove's right axis points down: the glove's mounting
// decides whether a blow pushes.
void OnBoxingGlove::Shove(SceneObject& hitObject) {
    if (Quillmark::TransformExtentions::GetParentWithTag(hitObject, "Player").tag != "Player") return;
    PhysicsBody* body = hitObject.GetComponentInParent<PhysicsBody>();
    if (!body) return;
    // A right axis pointing straight down gives the full c_PunchForce, a level one none, and one
    // pointing up reverses the push.
    const float k = glm::dot(Object().Right(), kWorldDown) * c_PunchForce;
    body->AddForce(-Object().Up() * k, ForceMode::Force);
}

}  // namespace gb
