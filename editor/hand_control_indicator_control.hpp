#pragma once
// HandControlIndicatorControl: fades the tutorial hand in and out. The holder is switched on when
// a fade-in starts and off when a fade-out ends; by default every completed fade-in is followed,
// after a wait, by a fade-out. Fades run at a constant rate from wherever the alpha stands, and
// fades started close together run side by side, each ending by its own test.
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class FadeGroup;

class HandControlIndicatorControl final : public Component {
public:
    // Configured in the level data.
    Ref<FadeGroup> c_CanvasGroup;
    Ref<SceneObject> c_CanvasHolder;
    float FadeInTime = 0;            // seconds from alpha 0 to 1
    float FadeOutTime = 0;           // seconds from alpha 1 to 0
    float AutomaticFadeOutTime = 0;  // seconds fully shown before the automatic fade-out
    bool AutoFadeOut = true;

    void ShowHandIndicator();
    void HideHandIndicator();
    // Each call starts a new, independent run. A fade time of 0 or less fades at once.
    FrameRoutine FadeIn();
    FrameRoutine FadeOut();

private:
    void SetHolderActive(bool active);
};

}  // namespace gb
