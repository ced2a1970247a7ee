#pragma once
// OnWeaponButton: one button of the weapon panel: the weapon's picture with an overlay that
// drains like a clock while the weapon cools down after a press. While it drains, neither image
// takes pointer hits, so the button cannot be pressed again; a button without data ignores presses.
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class UiImage;

class OnWeaponButton final : public Component {
public:
    // Runtime.
    bool m_FireCalled = false;  // from a press until the cooldown has run out
    float m_CoolDownTime = 0;
    Ref<UiImage> m_BaseImage;
    Ref<UiImage> m_OverlayImage;  // on the first child; its fill is the cooldown clock
    bool m_ButtonAssigned = false;

    void SetData(SpriteRef baseImage, SpriteRef OverlayImage, float CoolDownTime);
    void OnClick();

private:
    FrameRoutine CoolDown();
    void SetPressable(bool pressable);
};

}  // namespace gb
