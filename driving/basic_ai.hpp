#pragma once
// BasicAi: the opponent's driving, on its vehicle's root. It pushes its body towards the player
// (world -x) or back towards its spawn point (+x) in two ways: on a random clock it sometimes
// makes a move of its own, and when the player pushes it sometimes mirrors the move, though it
// never retreats farther than c_MaxDistanceFromSpawn from where it started. It stays idle until
// the player's vehicle exists.
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class PhysicsBody;

class BasicAi final : public Component {
public:
    // Configured in the level data.
    float ChanceOfMirroringPlayer = 0;  // percent, per push of the player
    float ChanceOfRandomMovement = 0;   // percent, per clock decision
    float ForwardForce = 0;             // a mirrored push
    float MinimunDecisionTime = 0;      // seconds
    float MaximumDecisionTime = 0;
    float MinRandomForce = 0;
    float MaxRandomForce = 0;
    float c_MaxDistanceFromSpawn = 0;   // world units; a mirrored retreat is made only closer in
    bool c_ContainsBruteForceWeapon = false;
    float c_BruteForceMultiplier = 2.5f;
    Ref<SceneObject> m_MainPlayer;      // the player's vehicle; taken from the referee when empty
    // Runtime.
    Ref<PhysicsBody> m_rb;
    float m_CurrentClockTime = 0;       // seconds until the next clock decision
    Vec3 m_DefaultPosition{0, 0, 0};    // the spawn point

    void Start() override;
    void Update() override;

    void PlayerMovedForward();
    void PlayerMovedBackwards();

private:
    void MakeMovementDecision();
    void ResetDecisionTime();
    void ApplyBruteForceScaling();
    bool Draws(float percent);
    void Push(float forceAlongX);
};

}  // namespace gb
