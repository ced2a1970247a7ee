#include "flow/level_manager.hpp"

#include "flow/canvas_manager.hpp"
#include "flow/level_bar_tracking.hpp"
#include "flow/stored_int.hpp"
#include "flow/upgrade_class.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/math/rounding.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/input.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/text_label.hpp"
#include "util/quillmark_utilities.hpp"

namespace gb {

Ref<LevelManager> LevelManager::Instance;

GB_REGISTER_COMPONENT(LevelManager) {
    cls.Requires<CanvasManager>();
    cls.Field("theCanvasManager", &LevelManager::theCanvasManager, FieldRole::Runtime);
    cls.Field("m_levelNumber", &LevelManager::m_levelNumber, FieldRole::Runtime);
    cls.Field("m_waitingForClickRestart", &LevelManager::m_waitingForClickRestart, FieldRole::Runtime);
    cls.Field("m_WaitingToStart", &LevelManager::m_WaitingToStart, FieldRole::Runtime);
    cls.Field("fromText", &LevelManager::fromText);
    cls.Field("toText", &LevelManager::toText);
    cls.Field("levelText", &LevelManager::levelText);
    cls.Field("levelTextPrior", &LevelManager::levelTextPrior);
    cls.Field("CannotUpgradeColour", &LevelManager::CannotUpgradeColour);
    cls.Field("UpgradeColour", &LevelManager::UpgradeColour);
    cls.Field("theUpgradeButtons", &LevelManager::theUpgradeButtons);
    cls.Field("theCoinText", &LevelManager::theCoinText);
    cls.Field("levelCompletedCoinText", &LevelManager::levelCompletedCoinText);
    cls.Field("m_CondisionAlreadyCalled", &LevelManager::m_CondisionAlreadyCalled, FieldRole::Runtime);
    cls.Field("m_pressBeganBeforeLoad", &LevelManager::m_pressBeganBeforeLoad, FieldRole::Runtime);
    cls.Operation("PLAY", &LevelManager::PLAY);
    cls.Operation("LEVELCOMPLETED", &LevelManager::LEVELCOMPLETED);
    cls.Operation("LEVELFAILED", &LevelManager::LEVELFAILED);
    cls.Operation("WaitRestart", &LevelManager::WaitRestart);
    cls.Operation("AddCoins", &LevelManager::AddCoins);
    cls.Operation("UpdateCoinCounter", &LevelManager::UpdateCoinCounter);
    cls.Operation("RefreshAbilityLevel", &LevelManager::RefreshAbilityLevel);
    cls.Operation("SetEndPosition", &LevelManager::SetEndPosition);
}

namespace {
// A label the level data left out is skipped rather than crashing the level.
void SetText(const Ref<TextLabel>& label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

void LevelManager::Awake() {
    Instance = *this;
    // The scene reloads on a press; that press is still held when the new scene is made.
    m_pressBeganBeforeLoad = GetInput().PointerHeld();
}

void LevelManager::Start() {
    theCanvasManager = Object().GetComponent<CanvasManager>();
    if (!theCanvasManager) GetLog().Error("LevelManager on " + Object().Path() + " needs a CanvasManager beside it");
    m_levelNumber = kStoredLevel.Read(Store(), GetLog());
    SetText(fromText, std::to_string(m_levelNumber));
    SetText(toText, std::to_string(kStoredLevel.Clamp(int64_t{m_levelNumber} + 1)));
    SetText(levelText, levelTextPrior + " " + std::to_string(m_levelNumber));
    UpdateCoinCounter();
}

void LevelManager::Update() {
    const Input& input = GetInput();
    // A tap of this scene is a press and a release both seen here. The press that reloaded the
    // scene before this one is released in this scene's first frames; taken as the start tap, it
    // would fade the start screen out before the player saw it.
    if (input.PointerDown()) m_pressBeganBeforeLoad = false;
    const bool tapReleased = input.PointerUp() && !m_pressBeganBeforeLoad;
    if (input.PointerUp()) m_pressBeganBeforeLoad = false;
    // The restart goes on the press, wherever it lands; play starts on the release of a tap off
    // the UI, so that a press that becomes a drag on a part does not start the level.
    if (m_waitingForClickRestart && input.PointerDown()) {
        GetLog().Info("RESTARTED");
        GetScene().RequestLoad(GetScene().Name());
    }
    if (m_WaitingToStart && tapReleased && !Quillmark::Utilities::IsPointerOverUIObject()) {
        m_WaitingToStart = false;
        PLAY();
    }
}

void LevelManager::PLAY() {
    if (theCanvasManager) theCanvasManager->HideStartCanvas();
    GetLog().Info("LEVEL START TRACKED");
    Json event = Json::object();
    event["event"] = "game_started";
    event["level"] = std::to_string(m_levelNumber);
    GetAnalytics().Record(event);
}

void LevelManager::ReportGameFinished(bool completed) {
    Json event = Json::object();
    event["event"] = "game_finished";
    event["completed"] = completed;
    event["score"] = 0;
    event["level"] = std::to_string(m_levelNumber);
    GetAnalytics().Record(event);
}

void LevelManager::LEVELCOMPLETED() {
    if (m_CondisionAlreadyCalled) return;
    m_CondisionAlreadyCalled = true;
    if (theCanvasManager) theCanvasManager->OnLevelCompleted();
    const float n = static_cast<float>(m_levelNumber);
    AddCoinsOnLevelComplete(n * 1.5f + 18, n * 1.5f + 34);
    m_levelNumber = kStoredLevel.Clamp(int64_t{m_levelNumber} + 1);  // the top level stays the top
    kStoredLevel.Write(Store(), m_levelNumber);
    GetLog().Info("TRACKING LEVEL COMPLETED");
    ReportGameFinished(true);
    Invoke("WaitRestart", 1.5f);
}

void LevelManager::LEVELFAILED() {
    if (m_CondisionAlreadyCalled) return;
    m_CondisionAlreadyCalled = true;
    if (theCanvasManager) theCanvasManager->OnLevelFailed();
    AddCoins(2);
    GetLog().Info("TRACKING LEVEL FAILED");
    ReportGameFinished(false);
    Invoke("WaitRestart", 0.5f);
}

void LevelManager::WaitRestart() { m_waitingForClickRestart = true; }

void LevelManager::AddCoins(int amount) {
    kStoredCoins.Write(Store(), int64_t{kStoredCoins.Read(Store(), GetLog())} + amount);
    UpdateCoinCounter();
}

void LevelManager::AddCoinsOnLevelComplete(float minCoins, float maxCoins) {
    const int amount = RoundHalfEvenToInt(GetRandom().Range(minCoins, maxCoins));
    SetText(levelCompletedCoinText, "+" + std::to_string(amount));
    AddCoins(amount);
}

void LevelManager::UpdateCoinCounter() { SetText(theCoinText, std::to_string(kStoredCoins.Read(Store(), GetLog()))); }

void LevelManager::RefreshAbilityLevel(std::string PlayerPrefTag) {
    GetLog().Info("UPDATED ABILITY: " + PlayerPrefTag);
    for (const auto& button : theUpgradeButtons)
        if (button) button->Refresh();
    UpdateCoinCounter();
}

void LevelManager::SetEndPosition(float zPosition) {
    if (auto* bar = Object().GetComponent<LevelBarTracking>()) bar->AssignEndPoint(zPosition);
    else GetLog().Error("LevelManager on " + Object().Path() + " has no LevelBarTracking for the end position");
}

}  // namespace gb
