#include "combat/fire_flame_thrower.hpp"

#include "combat/health.hpp"
#include "combat/weapon_hit.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/random.hpp"

namespace gb {

GB_REGISTER_COMPONENT(FireFlameThrower) {
    cls.Field("c_MinCoolDownTime", &FireFlameThrower::c_MinCoolDownTime);
    cls.Field("c_MaxCoolDownTime", &FireFlameThrower::c_MaxCoolDownTime);
    cls.Field("c_SphereCastCenter", &FireFlameThrower::c_SphereCastCenter);
    cls.Field("c_ParticleSystem", &FireFlameThrower::c_ParticleSystem);
    cls.Field("c_SphereCastRadius", &FireFlameThrower::c_SphereCastRadius);
    cls.Field("c_AmountOfPotentialHits", &FireFlameThrower::c_AmountOfPotentialHits);
    cls.Field("c_DamagePerHit", &FireFlameThrower::c_DamagePerHit);
    cls.Field("c_FlameDuration", &FireFlameThrower::c_FlameDuration);
    cls.Field("m_TimeAllocatedToEachHit", &FireFlameThrower::m_TimeAllocatedToEachHit, FieldRole::Runtime);
}

void FireFlameThrower::Start() {
    // An attack of no hits has no slots to share the flame's time between.
    m_TimeAllocatedToEachHit = c_AmountOfPotentialHits > 0 ? c_FlameDuration / static_cast<float>(c_AmountOfPotentialHits) : 0;
    StartRoutine(FireArrow());
}

// One routine runs the cycles one after the other: each pass of the loop is one cycle, and the
// next begins where the last one ended, as a freshly started cycle would.
FrameRoutine FireFlameThrower::FireArrow() {
    for (;;) {
        co_await WaitSeconds{GetRandom().Range(c_MinCoolDownTime, c_MaxCoolDownTime)};
        const bool built = GameManager::Instance && GameManager::Instance->m_HasBuiltPlayer;
        // Not built, cut loose, or an attack of no hits (whose flame would never go off): wait again.
        if (!built || Object().tag != "InBuildWeapon" || c_AmountOfPotentialHits <= 0) continue;
        SetFlame(true);
        for (int i = 0; i < c_AmountOfPotentialHits; ++i) {
            CallHit();
            if (i == c_AmountOfPotentialHits - 1) SetFlame(false);
            co_await WaitSeconds{m_TimeAllocatedToEachHit};
        }
    }
}

// Every collider in reach counts: a section with two colliders inside the sphere burns twice.
void FireFlameThrower::CallHit() {
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    if (!world || !c_SphereCastCenter) return;
    const char* side = WeaponSide(Object());
    world->OverlapSphere(c_SphereCastCenter->Position(), c_SphereCastRadius, m_InReach);
    for (Collider* collider : m_InReach) {
        if (Health* health = collider->Object().GetComponent<Health>()) {
            LogWeaponHit(GetLog(), "flamethrower", side, health->Object(), c_DamagePerHit * Health::kImmediateFlameShare);
            health->SubtractFireHealth(static_cast<float>(c_DamagePerHit));
        }
    }
}

void FireFlameThrower::SetFlame(bool on) {
    if (c_ParticleSystem) c_ParticleSystem->SetActive(on);
}

}  // namespace gb
