#include "driving/basic_ai.hpp"

#include <glm/geometric.hpp>

#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/random.hpp"

namespace gb {

GB_REGISTER_COMPONENT(BasicAi) {
    cls.Field("ChanceOfMirroringPlayer", &BasicAi::ChanceOfMirroringPlayer);
    cls.Field("ChanceOfRandomMovement", &BasicAi::ChanceOfRandomMovement);
    cls.Field("ForwardForce", &BasicAi::ForwardForce);
    cls.Field("MinimunDecisionTime", &BasicAi::MinimunDecisionTime);
    cls.Field("MaximumDecisionTime", &BasicAi::MaximumDecisionTime);
    cls.Field("MinRandomForce", &BasicAi::MinRandomForce);
    cls.Field("MaxRandomForce", &BasicAi::MaxRandomForce);
    cls.Field("c_MaxDistanceFromSpawn", &BasicAi::c_MaxDistanceFromSpawn);
    cls.Field("c_ContainsBruteForceWeapon", &BasicAi::c_ContainsBruteForceWeapon);
    cls.Field("c_BruteForceMultiplier", &BasicAi::c_BruteForceMultiplier);
    cls.Field("m_MainPlayer", &BasicAi::m_MainPlayer);
    cls.Field("m_rb", &BasicAi::m_rb, FieldRole::Runtime);
    cls.Field("m_CurrentClockTime", &BasicAi::m_CurrentClockTime, FieldRole::Runtime);
    cls.Field("m_DefaultPosition", &BasicAi::m_DefaultPosition, FieldRole::Runtime);
    cls.Operation("PlayerMovedForward", &BasicAi::PlayerMovedForward);
    cls.Operation("PlayerMovedBackwards", &BasicAi::PlayerMovedBackwards);
}

namespace {
constexpr float kRetreatShare = 0.25f;  // a clock retreat pushes with a quarter of the range
constexpr int kMoveKinds = 4;           // k in 1..3: 1 retreats, 2 and 3 advance
constexpr float kTowardsPlayer = -1;    // the player comes from the left
constexpr float kTowardsSpawn = 1;
}  // namespace

void BasicAi::Start() {
    // The last opponent to start is the one the referee relays the player's moves to.
    if (GameManager::Instance) GameManager::Instance->m_AiPlayerScript = Ref<Component>(*this);
    m_rb = Object().GetComponent<PhysicsBody>();
    ResetDecisionTime();  // drawn before the brute-force scaling
    m_DefaultPosition = Object().Position();
    if (c_ContainsBruteForceWeapon) ApplyBruteForceScaling();
}

// A brute-force weapon needs contact, so such an opponent moves more often and harder; how
// eagerly it mirrors the player stays as configured.
void BasicAi::ApplyBruteForceScaling() {
    const float m = c_BruteForceMultiplier;
    ChanceOfRandomMovement *= m;
    MinimunDecisionTime /= m;
    MaximumDecisionTime /= m;
    MinRandomForce *= m;
    MaxRandomForce *= m;
}

void BasicAi::Update() {
    if (!m_MainPlayer && GameManager::Instance && GameManager::Instance->m_BuiltPlayer)
        m_MainPlayer = GameManager::Instance->m_BuiltPlayer;
    if (!m_MainPlayer) return;  // idle through the build phase
    m_CurrentClockTime -= Time().deltaTime;
    if (m_CurrentClockTime < 0) {
        MakeMovementDecision();
        ResetDecisionTime();
    }
}

void BasicAi::MakeMovementDecision() {
    if (!Draws(ChanceOfRandomMovement)) return;
    const int k = GetRandom().Range(1, kMoveKinds);
    if (k == 1) Push(kTowardsSpawn * GetRandom().Range(MinRandomForce * kRetreatShare, MaxRandomForce * kRetreatShare));
    else Push(kTowardsPlayer * GetRandom().Range(MinRandomForce, MaxRandomForce));
}

void BasicAi::ResetDecisionTime() { m_CurrentClockTime = GetRandom().Range(MinimunDecisionTime, MaximumDecisionTime); }

// A mirrored move postpones the next clock decision.
void BasicAi::PlayerMovedForward() {
    if (!Draws(ChanceOfMirroringPlayer)) return;
    Push(kTowardsPlayer * ForwardForce);
    ResetDecisionTime();
}

void BasicAi::PlayerMovedBackwards() {
    if (!Draws(ChanceOfMirroringPlayer)) return;
    if (glm::distance(Object().Position(), m_DefaultPosition) >= c_MaxDistanceFromSpawn) return;
    Push(kTowardsSpawn * ForwardForce);
    ResetDecisionTime();
}

// A draw from 0 to 100, both ends included, against a chance in percent.
bool BasicAi::Draws(float percent) { return GetRandom().Range(0.0f, 100.0f) < percent; }

void BasicAi::Push(float forceAlongX) {
    if (m_rb) m_rb->AddForce({forceAlongX, 0, 0}, ForceMode::Force);
}

}  // namespace gb
