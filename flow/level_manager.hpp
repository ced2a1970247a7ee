#pragma once
// LevelManager: one level from the start tap to the restart tap. It reads the stored level number
// and coins, shows them on the start screen, starts play on the first release of a tap off the
// UI, accepts exactly one outcome (completed or failed), pays coins, advances the stored level on
// success, tells analytics, and after a short delay reloads the scene on the next press.
#include <string>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class CanvasManager;
class TextLabel;
class UpgradeClass;

class LevelManager final : public Component {
public:
    // The one reachable instance, set on creation; a reloaded scene replaces it.
    static Ref<LevelManager> Instance;

    // Runtime, and the configured labels and colours, in declaration order.
    Ref<CanvasManager> theCanvasManager;
    int m_levelNumber = 0;
    bool m_waitingForClickRestart = false;
    bool m_WaitingToStart = true;
    Ref<TextLabel> fromText;
    Ref<TextLabel> toText;
    Ref<TextLabel> levelText;
    std::string levelTextPrior = "LEVEL";
    Rgba CannotUpgradeColour;
    Rgba UpgradeColour;
    std::vector<Ref<UpgradeClass>> theUpgradeButtons;
    Ref<TextLabel> theCoinText;
    Ref<TextLabel> levelCompletedCoinText;
    bool m_CondisionAlreadyCalled = false;
    // The pointer was held when this scene was made and has not been released since: its
    // release is not a tap of this scene.
    bool m_pressBeganBeforeLoad = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void PLAY();
    void LEVELCOMPLETED();
    void LEVELFAILED();
    void WaitRestart();
    void AddCoins(int amount);
    void AddCoinsOnLevelComplete(float minCoins, float maxCoins);
    void UpdateCoinCounter();
    void RefreshAbilityLevel(std::string PlayerPrefTag);
    void SetEndPosition(float zPosition);

private:
    void ReportGameFinished(bool completed);
};

}  // namespace gb
