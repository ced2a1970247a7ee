#pragma once
// Health: the one place where damage to a vehicle's section lands, from weapons, burning, lava and
// the structural filter's killing blow alike. It keeps the section's health points, fades the
// section's own material instances toward transparency as health falls, keeps a section burning
// for a few seconds after a flame hit, asks the vehicle's damage display for a floating number,
// and at zero health destroys the section, has the vehicle's filter drop what is no longer
// joined, and — for a core section — tells the referee who has won.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class VisualHealthSubtract;

class Health final : public Component {
public:
    static constexpr float kImmediateFlameShare = 0.5f;  // of a flame hit's rate, dealt at once
    // Configured in the level data.
    float CurrentHealth = 50;  // the configured value is the section's full health
    bool c_isPlayerSection = false;  // a vehicle's core: its death ends the fight
    bool c_isAi = false;             // belongs to the opponent; read only when a core dies
    std::vector<Ref<SceneObject>> c_FireParticles;  // switched on while the section burns
    // Runtime.
    float c_DefaultHealth = 0;
    float c_MinimumAlphaValue = 0;
    float c_CurrentTime = 0;  // burn time left; burning while above 0
    float m_DamageRateOvertime = 0;
    Ref<VisualHealthSubtract> theVisualHealthScript;
    int m_shownAlpha = -1;  // the materials' alpha in the 8-bit steps it is drawn in, once written

    void Start() override;
    void Update() override;

    void SubtractHealth(float value);
    // A flame hit: half the rate at once, then the rate per second for a random burn time.
    void SubtractFireHealth(float rateOverTime);
    // The core stands alone: a 100-point blow follows 1.5 seconds later.
    void KillPlayer();
    // The delayed blow; public only so that the delayed call can reach it by name.
    void ApplyKill();

private:
    void UpdateMaterials();
    void Die();
    void ShowDamageNumber();
    void SetFireParticles(bool on);
    void FilterVehicle();
};

}  // namespace gb
