#include "flow/game_manager.hpp"

#include <string>

#include "driving/camera_follow.hpp"
#include "flow/level_manager.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"
#include "vehicle/build_filtering.hpp"

namespace gb {

Ref<GameManager> GameManager::Instance;

GB_REGISTER_COMPONENT(GameManager) {
    cls.Field("m_HasBuiltPlayer", &GameManager::m_HasBuiltPlayer, FieldRole::Runtime);
    cls.Field("m_BuiltPlayer", &GameManager::m_BuiltPlayer, FieldRole::Runtime);
    cls.Field("m_AiPlayerScript", &GameManager::m_AiPlayerScript, FieldRole::Runtime);
    cls.Field("c_AcceptableDistanceBetweenSections", &GameManager::c_AcceptableDistanceBetweenSections);
    cls.Field("c_MinimunMaterialAlphaValue", &GameManager::c_MinimunMaterialAlphaValue);
    cls.Field("c_MinimumBurnTime", &GameManager::c_MinimumBurnTime);
    cls.Field("c_MaxBurnTime", &GameManager::c_MaxBurnTime);
    cls.Field("c_StaticTimeScale", &GameManager::c_StaticTimeScale);
    cls.Field("theCameraController", &GameManager::theCameraController);
    cls.Operation("PlayerDied", &GameManager::PlayerDied);
    cls.Operation("PlayerWon", &GameManager::PlayerWon);
    cls.Operation("PlayerMovedForward", &GameManager::PlayerMovedForward);
    cls.Operation("PlayerMovedBackwards", &GameManager::PlayerMovedBackwards);
}

namespace {
// Calls a public operation without arguments; false when the component's class has none of
// that name or refuses the call.
bool CallOperation(Component& target, const char* operation) {
    const OperationInfo* op = target.Class().FindOperation(operation);
    std::string error;
    return op && op->arity == 0 && op->invoke(target.Class().self(&target), {}, error);
}
}  // namespace

void GameManager::Awake() {
    Instance = *this;
    // Every wait, delayed call and frame time of the level runs in this scaled time.
    if (GameTime* time = GetScene().GetServices().time) time->timeScale = c_StaticTimeScale;
}

void GameManager::PlayerDied() {
    GetLog().Info("PLAYER WON");
    if (LevelManager::Instance) LevelManager::Instance->LEVELCOMPLETED();
    else GetLog().Error("GameManager: no LevelManager in the level to complete it");
    if (theCameraController) theCameraController->SetEnabled(false);
    RefilterObjects();
}

void GameManager::PlayerWon() {
    GetLog().Info("PLAYER LOST");
    if (LevelManager::Instance) LevelManager::Instance->LEVELFAILED();
    else GetLog().Error("GameManager: no LevelManager in the level to fail it");
    if (theCameraController) theCameraController->SetEnabled(false);
    RefilterObjects();
}

void GameManager::PlayerMovedForward() { RelayToOpponent("PlayerMovedForward"); }

void GameManager::PlayerMovedBackwards() { RelayToOpponent("PlayerMovedBackwards"); }

// Runs only when a core dies, so the search of the whole scene costs nothing during play.
void GameManager::RefilterObjects() {
    // The search covers active objects only, one filter per vehicle root.
    for (BuildFiltering* filter : GetScene().FindAll<BuildFiltering>()) filter->FilterBuild();
}

// The opponent may not have registered yet, or may have been destroyed: then nothing happens.
void GameManager::RelayToOpponent(const char* operation) {
    if (m_AiPlayerScript) CallOperation(*m_AiPlayerScript, operation);
}

}  // namespace gb
