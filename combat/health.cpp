#include "combat/health.hpp"

#include <algorithm>

#include "combat/visual_health_subtract.hpp"
#include "flow/game_manager.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "vehicle/build_filtering.hpp"

namespace gb {

GB_REGISTER_COMPONENT(Health) {
    cls.Field("CurrentHealth", &Health::CurrentHealth);
    cls.Field("c_isPlayerSection", &Health::c_isPlayerSection);
    cls.Field("c_isAi", &Health::c_isAi);
    cls.Field("c_FireParticles", &Health::c_FireParticles);
    cls.Field("c_DefaultHealth", &Health::c_DefaultHealth, FieldRole::Runtime);
    cls.Field("c_MinimumAlphaValue", &Health::c_MinimumAlphaValue, FieldRole::Runtime);
    cls.Field("c_CurrentTime", &Health::c_CurrentTime, FieldRole::Runtime);
    cls.Field("m_DamageRateOvertime", &Health::m_DamageRateOvertime, FieldRole::Runtime);
    cls.Field("theVisualHealthScript", &Health::theVisualHealthScript, FieldRole::Runtime);
    cls.Operation("SubtractHealth", &Health::SubtractHealth);
    cls.Operation("SubtractFireHealth", &Health::SubtractFireHealth);
    cls.Operation("KillPlayer", &Health::KillPlayer);
    cls.Operation("ApplyKill", &Health::ApplyKill);
}

namespace {
constexpr float kNumberThreshold = 5;   // hits of this much or less show no number
constexpr int kLowestNumber = 250;      // the numbers shown, 250..399, say nothing of the damage
constexpr int kNumbersEnd = 400;
constexpr float kKillDelay = 1.5f;
constexpr float kKillBlow = 100;
constexpr float kOpaque = 1;
}  // namespace

void Health::Start() {
    c_DefaultHealth = CurrentHealth;
    if (GameManager::Instance) c_MinimumAlphaValue = GameManager::Instance->c_MinimunMaterialAlphaValue;
    if (auto* display = Object().GetComponentInParent<VisualHealthSubtract>()) theVisualHealthScript = *display;
}

void Health::SubtractHealth(float value) {
    if (value > kNumberThreshold) ShowDamageNumber();
    CurrentHealth -= value;  // no floor: health may go below zero
    UpdateMaterials();
    if (CurrentHealth <= 0) Die();
}

void Health::SubtractFireHealth(float rateOverTime) {
    ShowDamageNumber();  // a flame hit always asks, whatever its size
    m_DamageRateOvertime = rateOverTime;
    SubtractHealth(rateOverTime * Health::kImmediateFlameShare);
    SetFireParticles(true);
    const GameManager* referee = GameManager::Instance.Get();
    c_CurrentTime = referee ? GetRandom().Range(referee->c_MinimumBurnTime, referee->c_MaxBurnTime) : 0;
    SetUpdating(true);  // the burn goes on in Update
}

// Only a burning section has anything to do here: one that is not leaves the frame's Update
// until a flame hit sets it burning.
void Health::Update() {
    if (c_CurrentTime <= 0) {
        SetUpdating(false);
        return;
    }
    const float dt = Time().deltaTime;
    c_CurrentTime -= dt;
    SubtractHealth(m_DamageRateOvertime * dt);
    if (c_CurrentTime <= 0) SetFireParticles(false);
}

void Health::KillPlayer() { Invoke("ApplyKill", kKillDelay); }

void Health::ApplyKill() { SubtractHealth(kKillBlow); }

// Each renderer fades its own material instance, so a material shared with other objects through
// the level data keeps its colour.
void Health::UpdateMaterials() {
    const float t = c_DefaultHealth > 0 ? std::clamp(CurrentHealth / c_DefaultHealth, 0.0f, 1.0f) : 0.0f;
    const float alpha = c_MinimumAlphaValue + (kOpaque - c_MinimumAlphaValue) * t;
    // Alpha is drawn in 8-bit steps: a burn takes off less than one a frame, and a change that
    // draws the same is not written.
    const int shown = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f);  // rounded; never negative
    if (shown == m_shownAlpha) return;
    m_shownAlpha = shown;
    Object().ForEachComponentInChildren<MeshRenderer>(false, [alpha](MeshRenderer& renderer) {
        renderer.GetMaterial().color.a = alpha;
    });
}

// Damage that arrives before the end-of-frame sweep removes the object repeats these steps; the
// level manager keeps only the first outcome.
void Health::Die() {
    if (!c_isPlayerSection) {
        GetScene().Destroy(Object());
        FilterVehicle();
        return;
    }
    FilterVehicle();
    GetLog().Info("A player died");
    GetScene().Destroy(Object());
    if (!GameManager::Instance) return;
    if (c_isAi) GameManager::Instance->PlayerDied();
    else GameManager::Instance->PlayerWon();
}

// The pass runs 0.1 s later, when the destroyed section has left the vehicle.
void Health::FilterVehicle() {
    if (auto* filter = Object().GetComponentInParent<BuildFiltering>()) filter->FilterBuild();
}

void Health::ShowDamageNumber() {
    if (theVisualHealthScript)
        theVisualHealthScript->ShowDamageTextAbovePlayer(GetRandom().Range(kLowestNumber, kNumbersEnd));
}

void Health::SetFireParticles(bool on) {
    for (const Ref<SceneObject>& fire : c_FireParticles)
        if (fire) fire->SetActive(on);
}

}  // namespace gb
