/*
 * Runs a weapon button's cooldown after a press. SetData must come first: it finds the two images,
 * stores the cooldown time and sets the flag without which OnClick does nothing. A press then
 * starts CoolDown, which blocks both images, drains the overlay's fill and lets presses through
 * again.
 */
#include "combat/on_weapon_button.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/game_time.hpp"
#include "platform/ui/ui_image.hpp"

namespace gb {

GB_REGISTER_COMPONENT(OnWeaponButton) {
    cls.Field("m_FireCalled", &OnWeaponButton::m_FireCalled, FieldRole::Runtime);
    cls.Field("m_CoolDownTime", &OnWeaponButton::m_CoolDownTime, FieldRole::Runtime);
    cls.Field("m_BaseImage", &OnWeaponButton::m_BaseImage, FieldRole::Runtime);
    cls.Field("m_OverlayImage", &OnWeaponButton::m_OverlayImage, FieldRole::Runtime);
    cls.Field("m_ButtonAssigned", &OnWeaponButton::m_ButtonAssigned, FieldRole::Runtime);
    cls.Operation("OnClick", &OnWeaponButton::OnClick);
}

void OnWeaponButton::SetData(SpriteRef baseImage, SpriteRef OverlayImage, float CoolDownTime) {
    m_BaseImage = Ref<UiImage>(Object().GetComponent<UiImage>());
    SceneObject* first = Object().Child(0);
    m_OverlayImage = Ref<UiImage>(first ? first->GetComponent<UiImage>() : nullptr);
    if (m_BaseImage) m_BaseImage->sprite = baseImage;
    if (m_OverlayImage) m_OverlayImage->sprite = OverlayImage;
    m_ButtonAssigned = true;
    m_CoolDownTime = CoolDownTime;
}

void OnWeaponButton::OnClick() {
    if (!m_ButtonAssigned) return;
    m_FireCalled = true;
    // A second press during the drain is kept out by SetPressable alone; m_FireCalled is not
    // tested here.
    StartRoutine(CoolDown());
}

FrameRoutine OnWeaponButton::CoolDown() {
    SetPressable(false);
    // A button whose template lacks the overlay has no clock: it is ready again next frame.
    if (m_OverlayImage) m_OverlayImage->SetFillAmount(1);
    // Fill lost per second: a cooldown of 4 s gives 0.25, so a 0.1 s frame takes off 0.025. It is
    // computed once, so a later SetData does not change a running drain.
    const float rate = 1 / m_CoolDownTime;
    while (m_OverlayImage && m_OverlayImage->FillAmount() > 0) {
        m_OverlayImage->SetFillAmount(m_OverlayImage->FillAmount() - rate * Time().deltaTime);
        co_await NextFrame{};
    }
    m_FireCalled = false;
    SetPressable(true);
}

void OnWeaponButton::SetPressable(bool pressable) {
    if (m_BaseImage) m_BaseImage->raycastTarget = pressable;
    if (m_OverlayImage) m_OverlayImage->raycastTarget = pressable;
}

}  // namespace gb
