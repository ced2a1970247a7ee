#include "flow/canvas_manager.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/fade_group.hpp"

namespace gb {

GB_REGISTER_COMPONENT(CanvasManager) {
    cls.Field("startCanvas", &CanvasManager::startCanvas);
    cls.Field("gameCanvas", &CanvasManager::gameCanvas);
    cls.Field("levelFailedCanvas", &CanvasManager::levelFailedCanvas);
    cls.Field("levelCompletedCanvas", &CanvasManager::levelCompletedCanvas);
    cls.Field("c_FadeInCanvasSpeed", &CanvasManager::c_FadeInCanvasSpeed);
    cls.Field("c_FadeOutCanvasSpeed", &CanvasManager::c_FadeOutCanvasSpeed);
    cls.Operation("ShowStartCanvas", &CanvasManager::ShowStartCanvas);
    cls.Operation("HideStartCanvas", &CanvasManager::HideStartCanvas);
    cls.Operation("OnLevelFailed", &CanvasManager::OnLevelFailed);
    cls.Operation("OnLevelCompleted", &CanvasManager::OnLevelCompleted);
}

namespace {
void SetActive(const Ref<SceneObject>& screen, bool active) {
    if (screen) screen->SetActive(active);
}

// Shown at once: active, and fully visible and interactable. A screen that a fade left at alpha 0
// and not interactable would otherwise be active but neither seen nor pressable.
void Show(const Ref<SceneObject>& screen) {
    if (!screen) return;
    screen->SetActive(true);
    if (FadeGroup* group = screen->GetComponent<FadeGroup>()) {
        group->alpha = 1;
        group->interactable = true;
    }
}
}  // namespace

void CanvasManager::ShowStartCanvas(bool _withGameCanvas) {
    SetActive(levelFailedCanvas, false);
    // A fade-out still running would take the shown screen away again a few frames later.
    StopRoutine(m_startFadeOut);
    Show(startCanvas);
    if (_withGameCanvas) Show(gameCanvas);
}

void CanvasManager::HideStartCanvas() { m_startFadeOut = StartRoutine(FadeOutCanvas(startCanvas)); }

void CanvasManager::DisableAllUi() {
    SetActive(startCanvas, false);
    SetActive(gameCanvas, false);
    SetActive(levelFailedCanvas, false);
    SetActive(levelCompletedCanvas, false);
}

void CanvasManager::OnLevelFailed() {
    DisableAllUi();
    StartRoutine(FadeInCanvas(levelFailedCanvas));
}

void CanvasManager::OnLevelCompleted() {
    DisableAllUi();
    StartRoutine(FadeInCanvas(levelCompletedCanvas));
}

FrameRoutine CanvasManager::FadeInCanvas(Ref<SceneObject> theCanvas) {
    FadeGroup* found = theCanvas ? theCanvas->GetComponent<FadeGroup>() : nullptr;
    if (!found) {
        GetLog().Error("CanvasManager: a screen to fade in has no FadeGroup");
        co_return;
    }
    const Ref<FadeGroup> group(found);
    group->alpha = 0;
    theCanvas->SetActive(true);
    group->interactable = false;
    while (group) {
        if (group->alpha < 1) {
            group->alpha += c_FadeInCanvasSpeed * Time().deltaTime;
            co_await NextFrame{};
        } else {
            // Interactable only once fully shown, and the routine lasts one frame more.
            group->interactable = true;
            co_await NextFrame{};
            co_return;
        }
    }
}

FrameRoutine CanvasManager::FadeOutCanvas(Ref<SceneObject> theCanvas) {
    FadeGroup* found = theCanvas ? theCanvas->GetComponent<FadeGroup>() : nullptr;
    if (!found) {
        GetLog().Error("CanvasManager: a screen to fade out has no FadeGroup");
        co_return;
    }
    const Ref<FadeGroup> group(found);
    group->interactable = false;  // the fade starts from the alpha the screen has now
    while (group) {
        if (group->alpha > 0) {
            group->alpha -= c_FadeOutCanvasSpeed * Time().deltaTime;
            co_await NextFrame{};
        } else {
            if (theCanvas) theCanvas->SetActive(false);
            co_await NextFrame{};
            co_return;
        }
    }
}

}  // namespace gb
