#pragma once
// GameManager: the fight's referee. It turns a core section's death into the level's outcome,
// stops the follow camera and re-runs every vehicle's structural filter when the match ends,
// passes the player's driving moves on to the opponent, and sets the global time scale on
// creation. It also holds the values several behaviours share: whether the player's vehicle has
// been built, which object it is, and the joining distance, fade floor and burn times.
//
// The outcome operations are named from the opponent's side: PlayerDied is called when the
// opponent's core dies (the player has won), PlayerWon when the player's own core dies.
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class CameraFollow;

class GameManager final : public Component {
public:
    // The one reachable instance, set on creation; a reloaded scene replaces it.
    static Ref<GameManager> Instance;

    // Runtime, written by the vehicle assembly and the opponent.
    bool m_HasBuiltPlayer = false;
    Ref<SceneObject> m_BuiltPlayer;  // the player's vehicle holder
    // The opponent's driving component, which registers itself on its first frame. It is held by
    // its base so that the referee needs nothing of the opponent's class: the moves reach it
    // through its registered operations PlayerMovedForward and PlayerMovedBackwards.
    Ref<Component> m_AiPlayerScript;
    // Configured in the level data.
    float c_AcceptableDistanceBetweenSections = 0.7f;
    float c_MinimunMaterialAlphaValue = 0.1f;
    float c_MinimumBurnTime = 2;
    float c_MaxBurnTime = 5;
    float c_StaticTimeScale = 1;
    Ref<CameraFollow> theCameraController;

    void Awake() override;

    void PlayerDied();
    void PlayerWon();
    void PlayerMovedForward();
    void PlayerMovedBackwards();

private:
    void RefilterObjects();
    void RelayToOpponent(const char* operation);
};

}  // namespace gb
