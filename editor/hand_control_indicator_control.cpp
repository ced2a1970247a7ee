#include "editor/hand_control_indicator_control.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/fade_group.hpp"

namespace gb {

GB_REGISTER_COMPONENT(HandControlIndicatorControl) {
    cls.Field("c_CanvasGroup", &HandControlIndicatorControl::c_CanvasGroup);
    cls.Field("c_CanvasHolder", &HandControlIndicatorControl::c_CanvasHolder);
    cls.Field("FadeInTime", &HandControlIndicatorControl::FadeInTime);
    cls.Field("FadeOutTime", &HandControlIndicatorControl::FadeOutTime);
    cls.Field("AutomaticFadeOutTime", &HandControlIndicatorControl::AutomaticFadeOutTime);
    cls.Field("AutoFadeOut", &HandControlIndicatorControl::AutoFadeOut);
    cls.Operation("ShowHandIndicator", &HandControlIndicatorControl::ShowHandIndicator);
    cls.Operation("HideHandIndicator", &HandControlIndicatorControl::HideHandIndicator);
}

namespace {
constexpr const char* kPrefix = "QuillmarkPackages/UI/HandControlIndicatorControl: ";

// One frame's share of a fade of `seconds`. A fade time of 0 or less would divide by zero or
// run the alpha the wrong way for ever: such a fade completes in one step.
float FadeStep(float seconds, float deltaTime) { return seconds > 0 ? deltaTime / seconds : 1.0f; }
}  // namespace

void HandControlIndicatorControl::ShowHandIndicator() { StartRoutine(FadeIn()); }

void HandControlIndicatorControl::HideHandIndicator() {
    if (AutoFadeOut)
        GetLog().Warning(std::string(kPrefix) +
                         "You have manually called for the indicator to fade out however it's already set to "
                         "automatically fade out!");
    StartRoutine(FadeOut());
}

void HandControlIndicatorControl::SetHolderActive(bool active) {
    if (c_CanvasHolder) c_CanvasHolder->SetActive(active);
}

FrameRoutine HandControlIndicatorControl::FadeIn() {
    if (!c_CanvasGroup) {
        GetLog().Error(std::string(kPrefix) + "c_CanvasGroup is not set; the hand cannot fade");
        co_return;
    }
    // 1. The hand's holder on.
    SetHolderActive(true);
    // 2, 3. Up to exactly 1; an alpha already there is left as it is.
    bool faded = false;
    while (c_CanvasGroup && c_CanvasGroup->alpha < 1) {
        c_CanvasGroup->alpha += FadeStep(FadeInTime, Time().deltaTime);
        faded = true;
        co_await NextFrame{};
    }
    if (faded && c_CanvasGroup) c_CanvasGroup->alpha = 1;
    // 4. Shown for a while, then faded out again.
    if (!AutoFadeOut) co_return;
    co_await WaitSeconds{AutomaticFadeOutTime};
    StartRoutine(FadeOut());
}

FrameRoutine HandControlIndicatorControl::FadeOut() {
    if (!c_CanvasGroup) {
        GetLog().Error(std::string(kPrefix) + "c_CanvasGroup is not set; the hand cannot fade");
        co_return;
    }
    // 1. Already hidden.
    if (c_CanvasGroup->alpha <= 0) {
        SetHolderActive(false);
        co_return;
    }
    // 2. Down to 0.
    while (c_CanvasGroup && c_CanvasGroup->alpha > 0) {
        c_CanvasGroup->alpha -= FadeStep(FadeOutTime, Time().deltaTime);
        co_await NextFrame{};
    }
    // 3. Exactly 0, and the holder off.
    if (c_CanvasGroup) c_CanvasGroup->alpha = 0;
    SetHolderActive(false);
}

}  // namespace gb
