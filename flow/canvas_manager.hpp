#pragma once
// CanvasManager: the level's four screens (start, game, failed, completed) and their fades.
// LevelManager, on the same object, drives it.
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class CanvasManager final : public Component {
public:
    // Configured in the level data.
    Ref<SceneObject> startCanvas;
    Ref<SceneObject> gameCanvas;
    Ref<SceneObject> levelFailedCanvas;
    Ref<SceneObject> levelCompletedCanvas;
    float c_FadeInCanvasSpeed = 0;   // alpha per second
    float c_FadeOutCanvasSpeed = 0;  // alpha per second

    // Shows the start screen at once, visible and interactable, and stops its fade-out if one is
    // running; for the level's controls.
    void ShowStartCanvas(bool _withGameCanvas);
    void HideStartCanvas();
    void OnLevelFailed();
    void OnLevelCompleted();

private:
    void DisableAllUi();
    // A fade takes about 1 / speed seconds; the speed is read afresh at every step, and a speed
    // of 0 never finishes.
    FrameRoutine FadeInCanvas(Ref<SceneObject> theCanvas);
    FrameRoutine FadeOutCanvas(Ref<SceneObject> theCanvas);

    // Runtime: the start screen's fade-out, the last one HideStartCanvas began.
    RoutineId m_startFadeOut = 0;
};

}  // namespace gb
