#include "combat/arrow_fire.hpp"

#include <algorithm>
#include <cstdio>

#include "combat/on_arrow.hpp"
#include "combat/weapon_hit.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "util/quillmark_math.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ArrowFire) {
    cls.Field("c_MinCoolDownTime", &ArrowFire::c_MinCoolDownTime);
    cls.Field("c_MaxCoolDownTime", &ArrowFire::c_MaxCoolDownTime);
    cls.Field("c_ColliderDelay", &ArrowFire::c_ColliderDelay);
    cls.Field("c_InstanceOffset", &ArrowFire::c_InstanceOffset);
    cls.Field("c_ArrowPrefab", &ArrowFire::c_ArrowPrefab);
    cls.Field("c_ForwardForce", &ArrowFire::c_ForwardForce);
}

namespace {
constexpr float kReversedHeading = 180;  // degrees: the vehicle faces the other way
constexpr float kReversedTolerance = 5;  // strictly within this of it
constexpr float kArrowLifetime = 5;      // seconds after launch
constexpr float kBonusPerUnitSpeed = 0.5f;
constexpr float kMostBonus = 1;

// Into the caller's buffer: a launch logs it, and a string of this length would be on the heap.
struct VectorText {
    explicit VectorText(Vec3 v) {
        const int n = std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
        length = n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof text - 1);
    }
    std::string_view View() const { return {text, length}; }
    char text[64];
    size_t length;
};
}  // namespace

void ArrowFire::Start() { StartRoutine(FireArrow()); }

FrameRoutine ArrowFire::FireArrow() {
    co_await WaitSeconds{GetRandom().Range(c_MinCoolDownTime, c_MaxCoolDownTime)};
    const bool built = GameManager::Instance && GameManager::Instance->m_HasBuiltPlayer;
    if (!built) {
        StartRoutine(FireArrow());
        co_return;
    }
    // Cut loose from its vehicle, the crossbow fires no more.
    if (!Object().Parent() || !c_ArrowPrefab) co_return;
    Ref<SceneObject> arrow(Launch(Reversed()));
    StartRoutine(FireArrow());  // the next wait runs alongside this arrow's collider delay
    co_await WaitSeconds{c_ColliderDelay};
    if (arrow)
        if (auto* onArrow = arrow->GetComponent<OnArrow>()) onArrow->SetColliderOn(true);
}

bool ArrowFire::Reversed() const {
    const float heading = Object().Parent()->EulerAngles().y;
    return Quillmark::Math::GetAbsoluteDistance(heading, kReversedHeading) < kReversedTolerance;
}

SceneObject& ArrowFire::Launch(bool reversed) {
    const Vec3 offset = Object().Right() * c_InstanceOffset;
    const Quat own = (*c_ArrowPrefab).objects.front().rotation;
    Quat rotation;
    if (!reversed) {
        GetLog().Info("B");
        rotation = own * Object().Rotation();
    } else {
        GetLog().Info(VectorText(offset).View());
        rotation = glm::inverse(own) * Object().Rotation();
        GetLog().Info("A");
    }
    SceneObject& arrow = GetScene().Instantiate(*c_ArrowPrefab, Object().Position() + offset, rotation, &Object());
    arrow.SetParent(nullptr, true);
    if (reversed) {
        const Vec3 euler = arrow.EulerAngles();
        arrow.SetEulerAngles({euler.x, kReversedHeading, euler.z});
    }
    if (auto* onArrow = arrow.GetComponent<OnArrow>()) onArrow->m_Side = WeaponSide(Object());
    if (auto* body = arrow.GetComponent<PhysicsBody>())
        body->AddForce(arrow.Right() * c_ForwardForce * SpeedBonus(), ForceMode::Impulse);
    GetScene().Destroy(arrow, kArrowLifetime);
    return arrow;
}

// Driving towards +x adds up to as much again to the launch; driving away adds nothing.
float ArrowFire::SpeedBonus() const {
    const PhysicsBody* body = Object().GetComponentInParent<PhysicsBody>();
    if (!body || body->velocity.Get().x <= 0) return 1;
    return 1 + std::min(kMostBonus, kBonusPerUnitSpeed * body->velocity.Get().x);
}

}  // namespace gb
